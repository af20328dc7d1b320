# Sanitizer settings for the instrumented build; sourced by scripts/sanitize.sh,
# and by hand before running a binary of build-asan.
supp="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Our own code: every check on, the first report fails the run.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1:print_suppressions=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
# Added for runs with the engine in the process (the integration tests):
# - new_delete_type_mismatch=0: the engine's own page teardown
#   (WebContentsAdapter's destructor) deletes an 88-byte object through a
#   24-byte type; this check cannot be suppressed by location. The unit tests
#   and the fuzzers keep it on for our code.
# - malloc_context_size=2: an allocation is kept with its direct caller only,
#   so a library suppression in lsan.supp matches only memory that library
#   allocated itself, never our allocations made inside its callbacks.
export VEXA_ENGINE_ASAN_OPTIONS="new_delete_type_mismatch=0:malloc_context_size=2"
