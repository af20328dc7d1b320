#!/usr/bin/env bash
# Installs what the build, the tests and the demo need (Debian 12); installs
# nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-webengine-dev qml6-module-qtwebengine qml6-module-qtwebengine-controlsdelegates
  libgl-dev libgl1-mesa-dri libglx-mesa0 libgtest-dev libsodium-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
  fonts-arphic-uming python3 curl
  nodejs
  dpkg-dev desktop-file-utils lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
