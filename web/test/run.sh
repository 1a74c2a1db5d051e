#!/usr/bin/env bash
# Builds the web target (the WebAssembly libraries come from their cache, built there first on a
# fresh machine), then plays it in headless Chromium as a phone: web/test/browser-test.js.
# Screenshots go to build/web/shots.
set -euo pipefail
cd "$(dirname "$0")/../.."
t0=$SECONDS
./scripts/web.sh --build-only
# playwright-core drives Debian's Chromium; it is kept beside the web libraries, outside the tree.
cache=$(dirname "$(./web/build-libs.sh)")
node_dir="$cache/node"
version=1.66.1
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ] ||
  ! grep -q "\"version\": \"$version\"" "$node_dir/node_modules/playwright-core/package.json"; then
  mkdir -p "$node_dir"
  npm install --prefix "$node_dir" --no-audit --no-fund --silent "playwright-core@$version"
fi
mkdir -p build/web/shots
echo "web: built in $((SECONDS - t0)) s; now the browser test"
NODE_PATH="$node_dir/node_modules" node web/test/browser-test.js build/web/web/site build/web/shots
