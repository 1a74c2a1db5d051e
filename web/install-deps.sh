#!/usr/bin/env bash
# Installs the Debian packages the web build and its browser test need, when missing:
# emscripten (the compiler), dpkg-dev and tcl (unpacking the source packages, making SQLite's
# single-file source), fonttools (cutting the fonts down), chromium and npm (the test).
set -euo pipefail
packages=(emscripten dpkg-dev tcl fonttools chromium python3)
# A machine may have node and npm from elsewhere, which Debian's npm cannot be installed beside.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
