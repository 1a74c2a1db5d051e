#!/usr/bin/env bash
# Builds the libraries the game links for the web (WebAssembly) from Debian's source packages,
# into one prefix outside the work tree, and prints that prefix. Debian's emscripten has a frozen
# port cache, so nothing comes from emscripten's own ports.
#
# The prefix is kept under $SALON_WEB_CACHE (default /var/cache/salon-web as root, else
# ~/.cache/salon-web), named after the source packages' versions and this script's contents: a
# new Debian version of any of them, or a change of flags here, builds a new prefix; otherwise
# the existing one is reused at once. A half-built prefix is never used: it lacks the marker
# written last, and the next run builds it anew.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs="${SALON_WEB_JOBS:-4}"

if [ -n "${SALON_WEB_CACHE:-}" ]; then
  cache="$SALON_WEB_CACHE"
elif [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/salon-web
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/salon-web"
fi
mkdir -p "$cache"

sources=(libsdl2 bullet recastnavigation sqlite3 imgui)
"$here/add-deb-src.sh" >&2
versions=()
for p in "${sources[@]}"; do
  dsc=$(apt-get source --print-uris "$p" 2>/dev/null | grep -o "[^/' ]*\.dsc'" | tr -d "'" | head -1)
  if [ -z "$dsc" ]; then
    echo "web: apt-get cannot find the source package $p (is a deb-src entry there?)" >&2
    exit 1
  fi
  versions+=("${dsc%.dsc}")
done
recipe=$(sha256sum "$here/build-libs.sh" | cut -c1-12)
key=$(printf '%s\n' "${versions[@]}" "emcc $(emcc -dumpversion)" "$recipe" | sha256sum | cut -c1-16)
prefix="$cache/libs-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "web: building the web libraries once into $prefix (${versions[*]})" >&2
work="$cache/work-$key"
rm -rf "$work"
mkdir -p "$work/src"
# Installed straight into its final place (config files keep absolute paths); only the marker
# written at the end makes it usable.
stage="$prefix"
rm -rf "$stage"
mkdir -p "$stage/include" "$stage/lib"
(
  set -euo pipefail
  cd "$work/src"
  apt-get source --download-only "${sources[@]}" >/dev/null 2>&1 ||
    { echo "web: apt-get source failed" >&2; exit 1; }
  for d in *.dsc; do dpkg-source --no-check -x "$d" >/dev/null; done
) >&2

# Debian's emscripten runs its JavaScript tools under Debian's node; a node from elsewhere
# needs to be told where Debian's node modules are.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cflags="-O2"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_C_FLAGS="$cflags"
  -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF -Wno-dev)
log="$work/build.log"
step() {
  local name="$1"
  shift
  local t0=$SECONDS
  echo "web:   $name..." >&2
  # Not under `if`: that would switch off `set -e` inside the step.
  local rc=0
  set +e
  (
    set -e
    "$@"
  ) >>"$log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    echo "web: building $name for the web failed; the last lines of $log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  echo "web:   $name done in $((SECONDS - t0)) s" >&2
}
src() { echo "$work/src/$1"-*/; }

build_sdl() {
  local s
  s=$(src libsdl2)
  emcmake cmake -S "$s" -B "$work/b-sdl" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_TESTS=OFF
  cmake --build "$work/b-sdl" -j"$jobs"
  cmake --install "$work/b-sdl"
}
build_bullet() {
  emcmake cmake -S "$(src bullet)" -B "$work/b-bullet" "${common[@]}" -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON
  cmake --build "$work/b-bullet" -j"$jobs"
  cmake --install "$work/b-bullet"
}
build_recast() {
  emcmake cmake -S "$(src recastnavigation)" -B "$work/b-recast" "${common[@]}" \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
  cmake --build "$work/b-recast" -j"$jobs"
  cmake --install "$work/b-recast"
}
build_sqlite() {
  # The amalgamation (one sqlite3.c) is made by the source tree's own tools on the host (tcl).
  local s b
  s=$(src sqlite3)
  b="$work/b-sqlite"
  mkdir -p "$b"
  (cd "$b" && "$s/configure" --quiet >/dev/null && make -s sqlite3.c sqlite3.h)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$stage/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$s/src/sqlite3ext.h" "$stage/include/" 2>/dev/null || cp "$b/sqlite3.h" "$stage/include/"
}
build_imgui() {
  # Debian builds ImGui with its own Makefile; the few files the game uses are compiled here,
  # the OpenGL backend for OpenGL ES 3 (on emscripten it would pick ES 2).
  local s b objs=()
  s=$(src imgui)
  b="$work/b-imgui"
  mkdir -p "$b" "$stage/include/imgui/backends"
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
    backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    local o="$b/$(basename "${f%.cpp}").o"
    em++ -O2 -I"$s" -I"$stage/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3 -c "$s/$f" -o "$o"
    objs+=("$o")
  done
  emar rcs "$stage/lib/libimgui.a" "${objs[@]}"
  cp "$s"/*.h "$stage/include/imgui/"
  cp "$s"/backends/*.h "$stage/include/imgui/backends/"
}
headers() {
  # Header-only libraries are Debian's own installed headers (the host packages).
  for d in nlohmann glm CLI spdlog fmt stb; do
    cp -r "/usr/include/$d" "$stage/include/"
  done
  # libstb's implementations are compiled into Debian's host library; the web needs its own.
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n' >"$work/stb.c"
  emcc -O2 -I"$stage/include" -c "$work/stb.c" -o "$work/stb.o"
  emar rcs "$stage/lib/libstb.a" "$work/stb.o"
}

t0=$SECONDS
step "headers" headers
step "SDL2" build_sdl
step "Bullet" build_bullet
step "Recast/Detour" build_recast
step "SQLite" build_sqlite
step "Dear ImGui" build_imgui
printf '%s\n' "${versions[@]}" >"$stage/VERSIONS"
touch "$stage/.complete"
rm -rf "$work"
# Prefixes of older versions are never used again.
for old in "$cache"/libs-*; do
  [ "$old" != "$prefix" ] && rm -rf "$old"
done
echo "web: web libraries built in $((SECONDS - t0)) s" >&2
echo "$prefix"
