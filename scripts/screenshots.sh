#!/usr/bin/env bash
# The user guide's pictures of the game window and the developer tools, on a
# 1366x768 screen, taken by the end-to-end walk through the game window's buttons.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake --build "$build" --target VexaClient >&2
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
# Chromium refuses to run as root with its sandbox.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
VEXA_CLIENT="$build/VexaClient" VEXA_E2E_SHOTS="$shots" VEXA_E2E_GAME_ONLY=1 \
  python3 tests/e2e/test_every_button.py EveryButtonTest.test_1366x768
cp "$shots/game-1366x768.png" dist/screenshots/game-1366x768.png
cp "$shots/devtools-1366x768.png" dist/screenshots/devtools.png
echo dist/screenshots/game-1366x768.png dist/screenshots/devtools.png
