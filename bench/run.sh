#!/usr/bin/env bash
# The one command: installs what is missing, builds the launcher and the floor
# program (Qt WebEngine 6.10; on an older Debian inside the project's Debian 13
# root), builds the previous launcher (commit 0eb8107, Qt WebEngine 6.4) on a
# Debian 12 host, then runs bench.py (arguments go to it) and games.py, all
# programs in one interleaved run, into bench/results/ (--out DIR elsewhere).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
command="bench/run.sh${*:+ $*}"
# The last build on Debian 12's engine.
baseline_commit=0eb8107
build_first=1
smoke=0
out=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build_first=0 ;; # measure the binaries as they are
    --smoke) smoke=1 ;;          # a quick check that everything runs; figures mean nothing
    --out) out="$2" && shift ;;
    --out=*) out="${1#--out=}" ;;
    *) args+=("$1") ;;
  esac
  shift
done

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo -E)
# In the launcher's own place: the Debian 13 root on an older host.
in_place() {
  if vexa_host_is_old_debian; then
    scripts/debian13-root.sh run "$@"
  else
    "$@"
  fi
}

# The launcher's packages (on an older host: the Debian 13 root).
scripts/install-deps.sh
# The harness, Chromium and the charts run on the host; on Debian 12 the
# previous launcher builds and runs there too.
host=(xvfb xdotool x11-utils imagemagick chromium gnuplot-nox python3)
debian12=0
if [ "$(. /etc/os-release && echo "${ID:-}-${VERSION_ID:-}")" = debian-12 ]; then
  debian12=1
  host+=(build-essential cmake ninja-build pkg-config git qt6-base-dev qt6-webengine-dev
    qml6-module-qtwebengine libgl-dev libgl1-mesa-dri libglx-mesa0 libsodium-dev fonts-arphic-uming)
fi
missing=()
for p in "${host[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing on the host: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >&2
fi

build="${BUILD_DIR:-build}"
# The floor builds with the launcher (the top level adds bench/ on request).
[ $build_first -eq 1 ] && scripts/build.sh -DVEXA_BUILD_BENCH=ON
launcher="$build/VexaClient"
floor="$build/bench/vexa_bench_floor"

programs=(--programs launcher,floor,window,chromium)
games_programs=(--programs launcher,floor,chromium)
roots=()
if vexa_host_is_old_debian; then
  roots=(--root "launcher,floor,window=$(scripts/debian13-root.sh path)")
fi
if [ $debian12 -eq 1 ]; then
  # The previous launcher from its own tree, with Debian 12's engine, tests left out.
  base="$build/baseline-$baseline_commit"
  if [ $build_first -eq 1 ] || [ ! -x "$base/build/VexaClient" ]; then
    if [ ! -f "$base/src/CMakeLists.txt" ]; then
      rm -rf "$base/src"
      mkdir -p "$base/src"
      git archive "$baseline_commit" | tar -x -C "$base/src"
    fi
    [ -f "$base/build/build.ninja" ] ||
      cmake -S "$base/src" -B "$base/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_BUILD_TESTS=OFF >&2
    cmake --build "$base/build" --target VexaClient >&2
  fi
  programs+=(--baseline "$base/build/VexaClient")
  games_programs+=(--baseline "$base/build/VexaClient")
else
  echo "No baseline: the 6.4 launcher ($baseline_commit) needs Debian 12's libraries." >&2
fi

# The game pages' engines, from npm, with the launcher's place's npm.
[ -d bench/games/node_modules/phaser ] ||
  in_place bash -c 'cd bench/games && npm install --no-audit --no-fund --loglevel=error' >&2

common=(--launcher "$launcher" --floor "$floor" "${roots[@]}")
if [ $smoke -eq 1 ]; then
  out="${out:-bench/results/tmp/smoke}"
  "${sudo[@]}" python3 bench/bench.py "${common[@]}" "${programs[@]}" --command "$command" \
    --runs 1 --no-cold --idle 3 --calm-wait 2 --out "$out" "${args[@]}"
  exec "${sudo[@]}" python3 bench/games.py "${common[@]}" "${games_programs[@]}" --command "$command" \
    --pairs 1 --reports 1 --pages busy-canvas,three --out "$out"
fi
out="${out:-bench/results}"
"${sudo[@]}" python3 bench/bench.py "${common[@]}" "${programs[@]}" --command "$command" --out "$out" "${args[@]}"
# The game pages, 12 rounds each: every order of the four programs three times.
exec "${sudo[@]}" python3 bench/games.py "${common[@]}" "${games_programs[@]}" --command "$command" \
  --pairs 12 --out "$out"
