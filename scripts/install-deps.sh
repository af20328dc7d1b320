#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (scripts/packages.txt);
# installs nothing when everything is there already. On Debian 13 or newer it
# installs into this machine, the engine from the release's backports; on an
# older Debian it makes or refreshes the project's Debian 13 root instead.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/platform.sh
vexa_use_debian13 scripts/install-deps.sh "$@"

mapfile -t packages < <(vexa_packages)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
# Debian 13's own engine is 6.8; its backports carry the newest one built for it.
if [ "$codename" = trixie ] && ! grep -rqs "trixie-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding trixie-backports for Qt WebEngine (/etc/apt/sources.list.d/vexaclient-backports.list)" >&2
  mirror="$(grep -rhs '^deb .* trixie ' /etc/apt/sources.list /etc/apt/sources.list.d/ | awk '{print $2; exit}')"
  [ -n "$mirror" ] || mirror="$(grep -rhs -A3 '^URIs:' /etc/apt/sources.list.d/*.sources | awk '/^URIs:/ {print $2; exit}')"
  echo "deb ${mirror:-http://deb.debian.org/debian} trixie-backports main" |
    "${sudo[@]}" tee /etc/apt/sources.list.d/vexaclient-backports.list > /dev/null
fi
if [ "$codename" = trixie ] && [ ! -f /etc/apt/preferences.d/vexaclient-engine.pref ]; then
  vexa_engine_pin |
    "${sudo[@]}" tee /etc/apt/preferences.d/vexaclient-engine.pref > /dev/null
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
