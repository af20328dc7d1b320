#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/test.sh "$@"
scripts/install-deps.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
# Chromium refuses to run as root with its sandbox; tests only.
export QTWEBENGINE_DISABLE_SANDBOX=1
python3 -m unittest discover -s tests/site -p 'test_*.py'
# Installs the package into this machine: only in CI or when asked.
tests/package/test_package.sh
# The other edition's launcher, and one game in it through the window system.
molt="${MOLT_BUILD_DIR:-build-moltplay}"
vexa_configure "$molt" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DVEXA_EDITION=MOLTPLAY -DVEXA_BUILD_TESTS=OFF
cmake --build "$molt" --target VexaClient >&2
VEXA_CLIENT="$molt/VexaClient" VEXA_E2E_GAME_ONLY=1 \
  python3 tests/e2e/test_every_button.py EveryButtonTest.test_1366x768
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
