#!/usr/bin/env bash
# Frames per second of the web build in headless Chromium (SwiftShader) and of the native build
# drawing offscreen (Mesa's llvmpipe), at 1280x720, one after the other in one run. Build both
# first (scripts/web.sh --build-only; the release build).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-10}"
cache=$(dirname "$(./web/build-libs.sh)")
NODE_PATH="$cache/node/node_modules" node web/test/measure-fps.js build/web/web/site 1280 720 "$seconds"
# Offscreen, the native loop draws every frame without pacing: frames over wall time is what it
# can reach. The first three seconds (loading the scene) are left out by timing two runs.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
run() {
  local start end
  start=$(date +%s.%N)
  ./build/release/app/salon --headless --screenshot "$data/shot.png" --seconds "$1" --data-dir "$data" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
short=$(run 3)
long=$(run $((3 + seconds)))
fps=$(echo "$seconds * 80 / ($long - $short)" | bc -l)
printf 'native (offscreen, llvmpipe, 1280x720, unpaced): %.1f frames/s\n' "$fps"
