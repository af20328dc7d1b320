#!/usr/bin/env bash
# Builds the tree against Debian 13's own Qt WebEngine (6.8, the oldest the
# launcher supports) in a Debian 13 root without backports, and runs the unit
# tests there. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VEXA_IN_ROOT:-}" ]; then
  VEXA_ENGINE_SUITE=trixie exec scripts/debian13-root.sh run scripts/check-own-engine.sh "$@"
fi
. scripts/lib/platform.sh
build="${OWN_ENGINE_BUILD_DIR:-build-own-engine}"
echo "== Qt WebEngine $(dpkg-query -W -f='${Version}' libqt6webenginecore6), unit tests" >&2
vexa_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" >&2
cd "$build"
ctest --output-on-failure -j "$(nproc)" -L unit "$@"
