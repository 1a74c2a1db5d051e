#!/usr/bin/env bash
# Builds the game for the web and serves it on this machine: installs what is missing, builds
# the libraries for WebAssembly once (kept outside the work tree, see web/build-libs.sh), builds
# the game and serves the page on http://127.0.0.1:PORT until stopped.
#   --port N      serve on port N (default 8080)
#   --build-only  build, print where the page is, do not serve
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
usage() { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port="$2"
      shift 2
      ;;
    --port=*)
      port="${1#--port=}"
      shift
      ;;
    --build-only)
      serve=0
      shift
      ;;
    -h | --help)
      usage
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$1' (see --help)" >&2
      exit 2
      ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port '$port' is not a port number (1 to 65535)" >&2
  exit 2
fi

# The desktop packages bring the header-only libraries (JSON, glm, spdlog, fmt, CLI11, stb)
# and the fonts, which the web build uses as they are.
./scripts/install-deps.sh
./web/install-deps.sh
prefix=$(./web/build-libs.sh)

# Debian's emscripten runs its tools under node; a node from elsewhere needs Debian's modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
jobs="${SALON_WEB_JOBS:-$jobs}"
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DSALON_WEB_PREFIX="$prefix" >/dev/null
cmake --build build/web -j"$jobs" --target salon
site="$PWD/build/web/web/site"
gz() { gzip -9c "$1" | wc -c; }
echo "web: $site: salon.wasm $(($(gz "$site/salon.wasm") / 1024)) KB + salon.data $(($(gz "$site/salon.data") / 1024)) KB gzip-compressed"
if [ "$serve" -eq 0 ]; then
  echo "web: built; serve that folder with any static file server"
  exit 0
fi
echo "web: open http://127.0.0.1:$port/ in a browser on this machine (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
