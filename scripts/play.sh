#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game
# (try --help). Without a display it plays a minute of autoplay headless instead, on a save of
# its own, so a remote shell still shows the game doing something.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$(nproc)" --target salon
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "salon: no display here, so the bot plays a minute headless instead"
  data="$(mktemp -d)"
  trap 'rm -rf "$data"' EXIT
  ./build/release/app/salon --headless --autoplay --seconds 60 --data-dir "$data" "$@"
  exit $?
fi
exec ./build/release/app/salon "$@"
