#!/bin/sh
# Rebuilds every image under res/ from main.cpp. Needs qt6-base-dev,
# fonts-arphic-uming and fonts-urw-base35; runs without a display.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
res=$(dirname "$here")
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT INT TERM
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$build" "$build/make-art" "$res"
