#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ${ASAN_BUILD_DIR:-build-asan} and runs the unit tests, then the integration
# tests, there. Extra arguments go to both ctest runs (e.g. -R portal).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/sanitize.sh "$@"
build="${ASAN_BUILD_DIR:-build-asan}"

scripts/install-deps.sh
vexa_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_SANITIZE=ON
cmake --build "$build" >&2

# Chromium refuses to run as root with its sandbox; tests only.
export QTWEBENGINE_DISABLE_SANDBOX=1
# shellcheck source=sanitizer/options.sh
. scripts/sanitizer/options.sh

cd "$build"
status=0
echo "== unit tests, all checks" >&2
ctest --output-on-failure -j "$(nproc)" -L unit "$@" || status=1
echo "== integration tests, with the engine's own reports set aside" >&2
# The soak test bounds resident memory, which means nothing here: ASan keeps
# freed memory in quarantine (up to 256 MB); leaks are LeakSanitizer's job.
# Windows draw without GL here: Mesa's software driver leaves allocations at
# exit that LeakSanitizer can only place in "<unknown module>" (its JIT code),
# so no suppression can name them. The games test needs GL (WebGL) and runs
# in the plain build only.
engine_supp="$PWD/lsan-engine.supp"
cat "$supp/lsan.supp" "$supp/lsan-engine.supp" > "$engine_supp"
QT_XCB_GL_INTEGRATION=none ASAN_OPTIONS="$ASAN_OPTIONS:$VEXA_ENGINE_ASAN_OPTIONS" \
  LSAN_OPTIONS="suppressions=$engine_supp:print_suppressions=0" \
  ctest --output-on-failure -j "$(nproc)" -L integration -E "${SANITIZE_EXCLUDE:-soak|games}" "$@" || status=1
exit "$status"
