# Sourced by the entry scripts. The launcher needs Debian 13's engine: on an
# older Debian the calling script runs again inside the project's Debian 13
# root (scripts/debian13-root.sh), which it makes on first use.
# Usage, from the project folder: vexa_use_debian13 scripts/NAME.sh "$@"
vexa_host_is_old_debian() {
  [ -r /etc/os-release ] || return 1
  local id ver
  id="$(. /etc/os-release && echo "${ID:-}")"
  ver="$(. /etc/os-release && echo "${VERSION_ID:-}")"
  # testing and unstable carry no VERSION_ID: they are newer.
  [ "$id" = debian ] && [ -n "$ver" ] && [ "${ver%%.*}" -lt 13 ]
}

# The packages the build, the tests and the demo need, one a line.
vexa_packages() {
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$(dirname "${BASH_SOURCE[0]}")/../packages.txt"
}

# The engine, and only the engine, from Debian 13's backports (apt preferences).
vexa_engine_pin() {
  printf 'Package: src:qt6-webengine\nPin: release n=trixie-backports\nPin-Priority: 990\n'
}

vexa_use_debian13() {
  [ -n "${VEXA_IN_ROOT:-}" ] && return 0
  vexa_host_is_old_debian || return 0
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"  # scripts/
  exec "$here/debian13-root.sh" run "$here/../$1" "${@:2}"
}

# Compiler cache, where ccache is there: builds of the same sources in other
# folders (a fresh clone, the sanitizer or package build) reuse its objects.
# Sets what the compiler runs need, so call it before configuring and building.
vexa_use_ccache() {
  command -v ccache > /dev/null || return 1
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
}
vexa_ccache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# vexa_configure BUILD_DIR CMAKE_ARG...: configures the folder when it has not
# been, or was for other settings or another engine (a folder made on one
# platform is never reused on another).
vexa_configure() {
  local build="$1" stamp
  shift
  if vexa_use_ccache; then set -- "${vexa_ccache_args[@]}" "$@"; fi
  stamp="$(. /etc/os-release && echo "${ID:-}-${VERSION_CODENAME:-}") engine=$(dpkg-query -W -f='${Version}' libqt6webenginecore6 2> /dev/null) CC=${CC:-} CXX=${CXX:-} $*"
  if [ -f "$build/build.ninja" ] && [ "$(cat "$build/.vexa-configured" 2> /dev/null)" = "$stamp" ]; then
    return 0
  fi
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  cmake -S . -B "$build" -G Ninja "$@" >&2
  printf '%s' "$stamp" > "$build/.vexa-configured"
}
