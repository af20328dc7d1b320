#!/usr/bin/env bash
# The one command: installs what is missing, builds the launcher and the floor
# program, runs bench.py (arguments go to it) and writes bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
command="bench/run.sh${*:+ $*}"
build_first=1
if [ "${1:-}" = "--no-build" ]; then  # measure the binaries as they are
  build_first=0
  shift
fi

scripts/install-deps.sh
missing=()
command -v chromium > /dev/null || missing+=(chromium)
command -v gnuplot > /dev/null || missing+=(gnuplot-nox)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
fi

build="${BUILD_DIR:-build}"
[ $build_first -eq 1 ] && scripts/build.sh
# The floor builds inside the launcher's build once the top level adds this
# folder, and on its own until then.
if grep -q vexa_bench_floor "$build/build.ninja" 2> /dev/null; then
  [ $build_first -eq 1 ] && cmake --build "$build" --target vexa_bench_floor >&2
  floor="$build/bench/vexa_bench_floor"
else
  if [ $build_first -eq 1 ]; then
    [ -f "$build/bench-floor/build.ninja" ] ||
      cmake -S bench -B "$build/bench-floor" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
    cmake --build "$build/bench-floor" >&2
  fi
  floor="$build/bench-floor/vexa_bench_floor"
fi

exec python3 bench/bench.py --launcher "$build/VexaClient" --floor "$floor" --command "$command" "$@"
