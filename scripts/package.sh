#!/usr/bin/env bash
# Builds the Debian package in ${PKG_BUILD_DIR:-build-pkg} and prints the
# path of the .deb on standard output. Extra arguments go to cmake, e.g.
#   scripts/package.sh -DVEXA_EDITION=MOLTPLAY -DVEXA_PACKAGE_MAINTAINER="Name <address>"
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/package.sh "$@"
build="${PKG_BUILD_DIR:-build-pkg}"

for tool in dpkg-shlibdeps dpkg-buildflags gzip; do
  if ! command -v "$tool" > /dev/null; then
    echo "package.sh: $tool is missing (apt-get install dpkg-dev gzip)" >&2
    exit 1
  fi
done

# Debian's hardening flags; no debug info, as the package ships stripped files.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed -e 's/\(^\| \)-g\( \|$\)/ /')"
ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"

# Players' machines get no remote-debugging endpoint unless asked for.
launcher=()
if vexa_use_ccache; then launcher=("${vexa_ccache_args[@]}"); fi
cmake -S . -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DVEXA_BUILD_TESTS=OFF -DVEXA_REMOTE_DEBUGGING_PORT=0 "$@" >&2
cmake --build "$build" >&2

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >&2
debs=("$build"/*.deb)
if [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack made no .deb" >&2
  exit 1
fi
realpath "${debs[0]}"
