#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}; extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/build.sh "$@"
build="${BUILD_DIR:-build}"
vexa_configure "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$build" >&2
