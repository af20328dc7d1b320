#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo publisher site and the
# launcher on it. Without a display it runs under Xvfb, waits for the portal
# and its mini page, saves a screenshot (path: $1 or ./vexaclient-demo.png)
# and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/run-demo.sh "$@"
root="$PWD"
scripts/install-deps.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
shot="$(realpath -m "${1:-vexaclient-demo.png}")"

setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
hosts=("$(setting VEXA_ORVLPLAY_WEB_HOST)" "$(setting VEXA_MOLTPLAY_WEB_HOST)" "$(setting VEXA_GAME_SERVER_HOST)")

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The demo site, on a free local port.
mkfifo "$work/ready"
setsid python3 tests/site/server.py --port 0 --orvl-host "${hosts[0]}" --molt-host "${hosts[1]}" \
  --gs-host "${hosts[2]}" > "$work/ready" &
pids+=($!)
read -r _ port < "$work/ready"
exec 9< "$work/ready"  # keeps the server's stdout open
rules=""
for h in "${hosts[@]}" other.test; do rules+="${rules:+, }MAP $h 127.0.0.1:$port"; done
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} \"--host-resolver-rules=$rules\""
# Chromium will not start its sandbox as root.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

if [ -n "${DISPLAY:-}" ]; then
  echo "Demo site on 127.0.0.1:$port; starting the launcher." >&2
  "$build/VexaClient" "$@"
  exit $?
fi

# No display: a virtual one, a screenshot, and done.
export QTWEBENGINE_CHROMIUM_FLAGS="$QTWEBENGINE_CHROMIUM_FLAGS --disable-gpu"
exec 8<> <(:)
setsid Xvfb -displayfd 7 -screen 0 1600x900x24 -noreset -nolisten tcp 7> "$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
xsetroot -solid '#2a6f97'
setsid "$build/VexaClient" 2> "$work/launcher.log" &
pids+=($!)
if ! timeout 30 xdotool search --sync --onlyvisible --name '^ORVLPLAYZhalvar$' > /dev/null; then
  echo "The portal window did not appear." >&2
  cat "$work/launcher.log" >&2
  exit 1
fi
for _ in $(seq 300); do
  curl -fs "127.0.0.1:$port/stats" | grep -q '"mini-' && break
  sleep 0.1
done
sleep 0.5  # let the page paint once after its load event
import -window root "$shot"
echo "Screenshot of the portal: $shot"
