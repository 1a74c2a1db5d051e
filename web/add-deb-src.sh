#!/usr/bin/env bash
# Makes `apt-get source` work: adds a deb-src entry beside every deb one when none is there.
set -euo pipefail
if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then exit 0; fi
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
out=/etc/apt/sources.list.d/salon-deb-src
if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
  # deb822 files: the same entries again, as source ones.
  for f in /etc/apt/sources.list.d/*.sources; do
    case "$f" in "$out.sources") continue ;; esac
    sed -n 's/^Types:.*\bdeb\b.*/Types: deb-src/;p' "$f"
    echo
  done | "${sudo_cmd[@]}" tee "$out.sources" >/dev/null
fi
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list | "${sudo_cmd[@]}" tee "$out.list" >/dev/null
fi
echo "web: added source package entries ($out.*)"
"${sudo_cmd[@]}" apt-get update -qq
