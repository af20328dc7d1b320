#!/usr/bin/env bash
# The one command: installs what is missing, builds the launcher and the floor
# program, runs bench.py (arguments go to it) and writes bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
command="bench/run.sh${*:+ $*}"
build_first=1
smoke=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build_first=0 ;;  # measure the binaries as they are
    --smoke) smoke=1 ;;           # a quick check that everything runs; figures mean nothing
    *) break ;;
  esac
  shift
done

scripts/install-deps.sh
missing=()
command -v chromium > /dev/null || missing+=(chromium)
command -v gnuplot > /dev/null || missing+=(gnuplot-nox)
command -v npm > /dev/null || missing+=(npm)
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

if [ $smoke -eq 1 ]; then
  out=bench/results/tmp/smoke
  python3 bench/bench.py --launcher "$build/VexaClient" --floor "$floor" --command "$command" \
    --runs 1 --no-cold --idle 3 --calm-wait 2 --out "$out" "$@"
  exec python3 bench/games.py --launcher "$build/VexaClient" --floor "$floor" --pairs 1 --reports 1 \
    --pages busy-canvas,three --out "$out"
fi
python3 bench/bench.py --launcher "$build/VexaClient" --floor "$floor" --command "$command" "$@"
# The game pages (engines from npm into bench/games/node_modules), 10 pairs.
exec python3 bench/games.py --launcher "$build/VexaClient" --floor "$floor"
