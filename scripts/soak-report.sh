#!/usr/bin/env bash
# Builds and runs the open/close soak test, then plots the launcher's resident
# memory per cycle. Usage: scripts/soak-report.sh [out.svg|out.png]
# (default ./soak-memory.svg); the build goes to ${BUILD_DIR:-build}.
set -euo pipefail
out="${1:-soak-memory.svg}"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

if ! command -v gnuplot >/dev/null; then
  apt-get install -y gnuplot-nox >&2 || { echo "gnuplot is missing: apt-get install gnuplot-nox" >&2; exit 1; }
fi
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: scripts/install-deps.sh" >&2; exit 1; }

. scripts/lib/platform.sh
# Configured again when the settings differ from the folder's.
vexa_configure "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build" --target soak_test >&2

csv="$(mktemp --suffix=.csv)"
trap 'rm -f "$csv"' EXIT
status=0
start=$(date +%s)
# Chromium refuses to run as root with its sandbox; tests only.
(cd "$build" && QTWEBENGINE_DISABLE_SANDBOX=1 VEXA_SOAK_CSV="$csv" \
  xvfb-run -a -s "-screen 0 1600x900x24 -noreset" ./tests/integration/soak_test) || status=$?
echo "soak test: exit status $status after $(($(date +%s) - start)) s"

if [ "$(wc -l <"$csv")" -le 1 ]; then
  echo "the soak test wrote no figures" >&2
  exit 1
fi

case "$out" in
  *.png) terminal="pngcairo size 960,540" ;;
  *) terminal="svg size 960,540 dynamic" ;;
esac
# Cycles 1-200 open and close the game window, 201-400 are home commands.
gnuplot <<GP
set terminal $terminal
set output "$out"
set datafile separator ","
set key top left
set title "Launcher resident memory per cycle"
set xlabel "cycle (1-200 game window open/close, 201-400 home command)"
set ylabel "VmRSS (MiB)"
set grid
set arrow from 200, graph 0 to 200, graph 1 nohead dashtype 2
plot "$csv" every ::1 using 1:(\$2/1024.0) with linespoints pointsize 0.4 title "VmRSS"
GP

awk -F, '
  $1 == 20  { printf "RSS at game cycle 20:    %d KiB\n", $2 }
  $1 == 200 { printf "RSS at game cycle 200:   %d KiB\n", $2 }
  $1 == 220 { printf "RSS at home command 20:  %d KiB\n", $2 }
  $1 == 400 { printf "RSS at home command 200: %d KiB\n", $2 }
' "$csv"
echo "plot: $out"
exit "$status"
