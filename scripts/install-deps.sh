#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Only what is missing is installed, so a second run takes a moment.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang-format
  libsdl2-dev libgl1-mesa-dri libegl-mesa0 libepoxy-dev libstb-dev
  libimgui-dev fonts-dejavu-core libbullet-dev librecast-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libspdlog-dev libfmt-dev libcli11-dev
  xvfb xauth libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
