#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
# Chromium refuses to run as root with its sandbox; tests only.
export QTWEBENGINE_DISABLE_SANDBOX=1
python3 -m unittest discover -s tests/site -p 'test_*.py'
# Installs the package into this machine: only in CI or when asked.
tests/package/test_package.sh
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
