#!/usr/bin/env bash
# The project's Debian 13 root, for hosts on an older Debian: made from the
# host's configured Debian mirror, kept between runs, made again when the
# package list changes. The host's own apt sources are never touched.
#
#   scripts/debian13-root.sh ensure          makes the root when it is missing or stale
#   scripts/debian13-root.sh run CMD [ARG]   runs CMD inside it, from the same folder
#   scripts/debian13-root.sh path            prints where it lives
#
# Inside, the project folder (at the same path), /tmp (with the X display's
# socket), /dev (with /dev/shm), /proc and /sys are the host's, so a display
# on the host shows the launcher and the tests' Xvfb works as natively.
# Settings: VEXA_DEBIAN13_ROOT (the folder), VEXA_DEBIAN_MIRROR and
# VEXA_DEBIAN_SECURITY_MIRROR (default: the host's own), VEXA_ENGINE_SUITE
# (where the engine comes from: trixie-backports, or trixie for the release's
# own, oldest supported engine, in a root of its own).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
project="$(cd "$here/.." && pwd)"
. "$here/lib/platform.sh"
suite=trixie
engine_suite="${VEXA_ENGINE_SUITE:-$suite-backports}"
case "$engine_suite" in
  "$suite-backports") root="${VEXA_DEBIAN13_ROOT:-/var/lib/vexaclient-dev/debian13}" ;;
  "$suite") root="${VEXA_DEBIAN13_ROOT:-/var/lib/vexaclient-dev/debian13-own-engine}" ;;
  *) echo "debian13-root: VEXA_ENGINE_SUITE is $suite-backports or $suite" >&2 && exit 1 ;;
esac

die() {
  echo "debian13-root: $*" >&2
  exit 1
}

need_root_user() {
  [ "$(id -u)" -eq 0 ] && return 0
  if command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    return 1
  fi
  cat >&2 << EOF
This machine runs Debian $(. /etc/os-release && echo "${VERSION_ID:-?}"); VexaClient builds and runs on
Debian 13's Qt WebEngine. The scripts make a Debian 13 root for it in
$root (about 1.5 GB, once), which needs root rights. Either run the same
command as root (sudo $0 ... or sudo -E scripts/run-demo.sh), or build on
Debian 13 or newer, where the scripts run natively.
EOF
  exit 1
}

# The first mirror of the host's sources that serves the host's own release
# (and its security suite), in either sources format.
host_mirror() {
  local codename want="$1"
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null |
    awk -v s="$codename$want" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i + 1) == s) { print $i; exit } }'
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$codename$want" '
      /^[ \t]*$/ { if (ok && uri != "") { print uri; exit } ok = 0; uri = ""; next }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == s) ok = 1 }
      END { if (ok && uri != "") print uri }' "$f"
  done
}

mirror="${VEXA_DEBIAN_MIRROR:-$(host_mirror "" | head -n1)}"
security="${VEXA_DEBIAN_SECURITY_MIRROR:-$(host_mirror -security | head -n1)}"
mirror="${mirror:-http://deb.debian.org/debian}"
security="${security:-http://deb.debian.org/debian-security}"

packages() { vexa_packages; }
# What the root is made from; a change makes it again. A changed package
# list only installs what is new into it.
base_recipe() {
  printf 'suite %s\nmirror %s\nsecurity %s\nrecipe 1\n' "$suite" "$mirror" "$security"
  [ "$engine_suite" = "$suite-backports" ] || printf 'engine %s\n' "$engine_suite"
}
wanted_base() { base_recipe | sha256sum | cut -d' ' -f1; }
wanted_stamp() { { base_recipe && packages; } | sha256sum | cut -d' ' -f1; }

make_root() {
  local new="$root.new"
  command -v mmdebstrap > /dev/null || {
    echo "Installing mmdebstrap (host's own release)" >&2
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >&2
  }
  rm -rf "$new"
  mkdir -p "$(dirname "$root")"
  echo "Making the Debian 13 root in $root from $mirror (a few minutes, once)" >&2
  local started=$SECONDS
  # The engine, and only the engine, from backports: the newest Debian ships
  # for this release.
  local pin
  pin="mkdir -p \"\$1/etc/apt/preferences.d\" && printf '%s\n' '$(vexa_engine_pin)' > \"\$1/etc/apt/preferences.d/vexaclient-engine.pref\""
  [ "$engine_suite" = "$suite-backports" ] || pin=true
  mmdebstrap --mode=root --variant=minbase --format=directory \
    --aptopt='APT::Install-Recommends "false"' --aptopt='Acquire::Languages "none"' \
    --setup-hook="$pin" \
    --include="$(packages | paste -sd,)" \
    "$suite" "$new" \
    "deb $mirror $suite main" "deb $mirror $suite-updates main" \
    "deb $mirror $suite-backports main" "deb $security $suite-security main" >&2
  # Locales the tests use.
  printf 'C.UTF-8 UTF-8\nen_US.UTF-8 UTF-8\nzh_CN.UTF-8 UTF-8\nzh_TW.UTF-8 UTF-8\n' > "$new/etc/locale.gen"
  chroot "$new" locale-gen > /dev/null
  wanted_base > "$new/.vexaclient-base"
  wanted_stamp > "$new/.vexaclient-root"
  rm -rf "$root"
  mv "$new" "$root"
  echo "Debian 13 root ready in $((SECONDS - started)) s: $root" >&2
}

stale() { [ ! -f "$root/.vexaclient-root" ] || [ "$(cat "$root/.vexaclient-root")" != "$(wanted_stamp)" ]; }

# Same release and mirrors, other packages: apt brings the root up to the list.
add_packages() {
  echo "Installing the package list's changes into the Debian 13 root" >&2
  unshare --mount --propagation private -- /bin/bash -c '
    set -e
    mount -t proc proc "$1/proc"
    cp /etc/resolv.conf "$1/etc/resolv.conf" 2> /dev/null || true
    shift
    chroot "$0" /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    chroot "$0" /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "$@"
  ' "$root" "$root" $(packages) >&2
  wanted_stamp > "$root/.vexaclient-root"
}

refresh() {
  if [ -f "$root/.vexaclient-base" ] && [ "$(cat "$root/.vexaclient-base")" = "$(wanted_base)" ] && add_packages; then
    return 0
  fi
  make_root
}

# Leaves a shared lock on fd 8: runs go on side by side; a remake waits for
# every run inside to end.
ensure() {
  need_root_user || exec sudo -E "$0" ensure
  mkdir -p "$(dirname "$root")"
  exec 8> "$root.lock"
  flock -s 8
  if stale; then
    flock -u 8
    flock 8
    if stale; then refresh; fi
    flock -s 8
  fi
}

run() {
  [ $# -gt 0 ] || die "usage: $0 run COMMAND [ARG...]"
  need_root_user || exec sudo -E "$0" run "$@"
  ensure
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null || true
  cp /etc/hosts "$root/etc/hosts"
  # It trusts what the host trusts (a local proxy's authority, say).
  if [ -f /etc/ssl/certs/ca-certificates.crt ] && ! cmp -s /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"; then
    cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
  fi
  local cwd xauth=""
  cwd="$(pwd)"
  if [ -n "${DISPLAY:-}" ]; then
    xauth="${XAUTHORITY:-${HOME:-/root}/.Xauthority}"
    [ -f "$xauth" ] || xauth=""
  fi
  # A mount namespace of its own: every mount goes when the last process in it ends.
  exec unshare --mount --propagation private -- /bin/bash -c '
    set -e
    root="$1" project="$2" cwd="$3" xauth="$4"
    shift 4
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --bind /tmp "$root/tmp"
    mkdir -p "$root$project"
    mount --bind "$project" "$root$project"
    if [ -n "$xauth" ] && [ "${xauth#/tmp/}" = "$xauth" ]; then
      mkdir -p "$root$(dirname "$xauth")"
      touch "$root$xauth"
      mount --bind "$xauth" "$root$xauth"
    fi
    [ -n "$xauth" ] && export XAUTHORITY="$xauth"
    export VEXA_IN_ROOT=1 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    unset PYTHONPATH PYENV_ROOT PYENV_VERSION VIRTUAL_ENV
    exec chroot "$root" /bin/bash -c "cd \"\$0\" && exec \"\$@\"" "$cwd" "$@"
  ' vexa-root "$root" "$project" "$cwd" "$xauth" "$@"
}

case "${1:-}" in
  ensure) ensure ;;
  run) shift && run "$@" ;;
  path) echo "$root" ;;
  *) die "usage: $0 ensure | run COMMAND [ARG...] | path" ;;
esac
