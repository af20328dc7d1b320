#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) into ${FUZZ_BUILD_DIR:-build-fuzz} and
# runs each for SECONDS (default 20) from a copy of its seed corpus; a crash,
# a sanitizer report or a broken property fails the run. A long run is the
# same with a bigger number. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/fuzz.sh "$@"
root="$PWD"
seconds="${1:-20}"
[ $# -gt 0 ] && shift
build="${FUZZ_BUILD_DIR:-build-fuzz}"
artifacts="${FUZZ_ARTIFACTS:-$root/$build/fuzz-artifacts}"

scripts/install-deps.sh
# (clang and its libFuzzer runtime are in the package list.)
CC=clang CXX=clang++ vexa_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXA_FUZZ=ON -DVEXA_BUILD_TESTS=OFF
# Only the fuzz targets: the windows and the engine are not fuzzed.
cmake --build "$build" --target fuzz_all >&2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

# Runs write new inputs into a copy, never into the tree.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
passed=0
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [ -x "$bin" ] || { echo "no such fuzz target: $t" >&2; failed=$((failed + 1)); continue; }
  mkdir -p "$work/$t"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$work/$t/"
  log="$work/$t.log"
  rc=0
  "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" >"$log" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    units=$(find "$work/$t" -type f | wc -l)
    echo "$t: ok, ${execs:-?} executions, ${rate:-?} exec/s, corpus $units"
    passed=$((passed + 1))
  else
    echo "$t: FAILED (exit $rc); an input that failed is kept under $artifacts/, replay it with: $bin <file>"
    grep -E -A30 'PROPERTY VIOLATED|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | head -60 ||
      tail -20 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
