#!/usr/bin/env bash
# Builds the web build's libraries with Emscripten from Debian's source packages (Emscripten's
# own ports would download their sources). The result is kept outside the clone, keyed by the
# source versions, the compiler and this script, so every clone and CI run on the machine
# shares it:
#   scripts/web-deps.sh            builds what is missing; prints the prefix on standard output
#   scripts/web-deps.sh --prefix   only prints where the prefix is (built or not)
# Needs deb-src lines for the configured suites (scripts/setup.sh adds them). Progress goes to
# standard error.
set -euo pipefail
exec 3>&1 1>&2

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TILEFALL_JOBS:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Emscripten's tools need Debian's node modules

# Source package names; the newest version the mirror really has is taken (the security
# suite lists versions whose sources are missing there).
sources=(libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image freetype box2d pugixml sqlite3 libpng1.6 zlib imgui)

versions_of() { # newest first
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -u |
    while read -r v; do echo "$v"; done | sort -r -V
}

key_text=""
for p in "${sources[@]}"; do
  vs="$(versions_of "$p" | tr '\n' ' ')"
  if [ -z "$vs" ]; then
    echo "web-deps: no source package '$p' is known to apt (are the deb-src lines there? run apt-get update)" >&2
    exit 1
  fi
  key_text+="$p=$vs;"
done
key_text+="emcc=$(emcc --version 2>/dev/null | head -1);script=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)"
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
# TILEFALL_WEB_DEPS_DIR puts the cache elsewhere (a fresh one to time a first build).
cache_root="${TILEFALL_WEB_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tilefall-web-deps}"
prefix="$cache_root/$key"
if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix" >&3
  exit 0
fi

if [ -f "$prefix/.complete" ]; then
  echo "web-deps: using the libraries in $prefix"
  echo "$prefix" >&3
  exit 0
fi

work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
log="$work/build.log"
echo "web-deps: the web libraries are not in the cache yet: building them once for this machine from"
echo "web-deps: Debian's sources into $prefix, a few minutes (about 3 on 2 cores; log: $log)"
started=$SECONDS

# ---- sources
cd "$work/src"
for p in "${sources[@]}"; do
  got=""
  for v in $(versions_of "$p"); do
    if apt-get source -qq --download-only "$p=$v" >>"$log" 2>&1; then got="$v"; break; fi
  done
  if [ -z "$got" ]; then
    echo "web-deps: could not fetch the sources of $p (see $log)" >&2
    exit 1
  fi
  upstream="${got#*:}"
  dsc="$(ls "${p}_${upstream}.dsc")"
  dpkg-source --no-check -x "$dsc" >>"$log" 2>&1
  echo "web-deps:   $p $got"
done
srcdir() { ls -d "$work/src/$1"-[0-9]*/ | head -1 | sed 's:/$::'; }

# Compiles C or C++ files (in parallel) into one static library: lib NAME COMPILER FLAGS -- FILES
lib() {
  local name="$1" cc="$2"; shift 2
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local objdir="$work/obj/$name"
  mkdir -p "$objdir"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f="$1"; shift; o="$0/$(echo "$f" | md5sum | cut -c1-12)-$(basename "$f").o"; "$@" -c "$f" -o "$o"' \
    "$objdir" {} "$cc" -O2 "${flags[@]}" >>"$log" 2>&1 ||
    { echo "web-deps: compiling $name failed (see $log)" >&2; return 1; }
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$objdir"/*.o
}

inc="$prefix/include"

# ---- SDL2, compiled file by file with SDL's own configuration for Emscripten
# (include/SDL_config_emscripten.h, which its SDL_config.h picks for the browser): its CMake
# step would run about 300 link checks one after another, minutes on a loaded machine. The
# files are the ones SDL's CMake build takes for Emscripten; each is guarded by the
# configuration's switches. Threads stay off (no -pthread: the configuration then disables them).
build_sdl2() {
  local s; s="$(srcdir libsdl2)"
  local files
  files="$(cd "$s/src" && ls ./*.c atomic/*.c audio/*.c cpuinfo/*.c dynapi/*.c events/*.c file/*.c \
    joystick/*.c haptic/*.c hidapi/*.c libm/*.c locale/*.c misc/*.c power/*.c render/*.c render/*/*.c \
    sensor/*.c stdlib/*.c thread/*.c timer/*.c video/*.c video/yuv2rgb/*.c \
    audio/emscripten/*.c audio/disk/*.c audio/dummy/*.c filesystem/emscripten/*.c joystick/emscripten/*.c \
    joystick/virtual/*.c power/emscripten/*.c locale/emscripten/*.c misc/emscripten/*.c timer/unix/*.c \
    video/emscripten/*.c video/dummy/*.c video/offscreen/*.c haptic/dummy/*.c sensor/dummy/*.c \
    loadso/dlopen/*.c thread/generic/*.c | sed "s:^:$s/src/:")"
  # shellcheck disable=SC2086  # one file a word
  lib SDL2 emcc -O3 -DNDEBUG -DSDL_STATIC_LIB -I"$s/include" -idirafter "$s/src/video/khronos" \
    -fno-strict-aliasing -fvisibility=hidden -Wno-warn-absolute-paths -- $files
  mkdir -p "$inc/SDL2"
  cp "$s"/include/*.h "$inc/SDL2/"
}

# ---- zlib and libpng: compiled file by file (zlib's CMake wants a Windows resource file
# that Debian's source leaves out).
build_png() {
  local z; z="$(srcdir zlib)"
  lib z emcc -DHAVE_UNISTD_H -DHAVE_STDARG_H -- $(ls "$z"/*.c | grep -v -e example -e minigzip)
  cp "$z/zlib.h" "$z/zconf.h" "$inc/"
  local p; p="$(srcdir libpng1.6)"
  cp "$p/scripts/pnglibconf.h.prebuilt" "$p/pnglibconf.h"
  lib png emcc -I"$inc" -- "$p"/png.c "$p"/pngerror.c "$p"/pngget.c "$p"/pngmem.c "$p"/pngpread.c "$p"/pngread.c \
    "$p"/pngrio.c "$p"/pngrtran.c "$p"/pngrutil.c "$p"/pngset.c "$p"/pngtrans.c "$p"/pngwio.c "$p"/pngwrite.c \
    "$p"/pngwtran.c "$p"/pngwutil.c
  cp "$p/png.h" "$p/pngconf.h" "$p/pnglibconf.h" "$inc/"
}

# Freetype uses the zlib above (its own copy would clash with it at link time).
build_freetype() {
  local f; f="$(srcdir freetype)"
  emcmake cmake -S "$f" -B "$work/freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$inc" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >>"$log" 2>&1
  cmake --build "$work/freetype" -j "$jobs" >>"$log" 2>&1
  cmake --install "$work/freetype" >>"$log" 2>&1
}

build_plain() {
  local b; b="$(srcdir box2d)"
  lib box2d em++ -std=c++17 -I"$b/include" -I"$b/src" -- $(find "$b/src" -name '*.cpp')
  cp -r "$b/include/box2d" "$inc/"
  local x; x="$(srcdir pugixml)"
  lib pugixml em++ -- "$x/src/pugixml.cpp"
  cp "$x/src/pugixml.hpp" "$x/src/pugiconfig.hpp" "$inc/"
  local i; i="$(srcdir imgui)"
  lib imgui em++ -I"$i" -- "$i"/imgui.cpp "$i"/imgui_draw.cpp "$i"/imgui_tables.cpp "$i"/imgui_widgets.cpp
  mkdir -p "$inc/imgui"
  cp "$i"/imgui.h "$i"/imconfig.h "$i"/imgui_internal.h "$i"/imstb_*.h "$inc/imgui/"
  # SQLite's single-file form is generated by its own native build.
  local q; q="$(srcdir sqlite3)"
  (mkdir -p "$work/sqlite-native" && cd "$work/sqlite-native" && "$q/configure" >>"$log" 2>&1 &&
    make sqlite3.c >>"$log" 2>&1)
  lib sqlite3 emcc -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -- "$work/sqlite-native/sqlite3.c"
  cp "$work/sqlite-native/sqlite3.h" "$inc/"
}

# SDL's libraries need SDL's headers: after SDL2.
build_sdl_libs() {
  local sdl=(-I"$inc/SDL2" -I"$inc")
  local t; t="$(srcdir libsdl2-ttf)"
  lib SDL2_ttf emcc "${sdl[@]}" -I"$inc/freetype2" -- "$t/SDL_ttf.c"
  cp "$t/SDL_ttf.h" "$inc/SDL2/"
  local m; m="$(srcdir libsdl2-mixer)"
  lib SDL2_mixer emcc "${sdl[@]}" -I"$m/include" -I"$m/src" -I"$m/src/codecs" -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB -- \
    "$m"/src/*.c "$m"/src/codecs/load_aiff.c "$m"/src/codecs/load_voc.c "$m"/src/codecs/music_wav.c \
    "$m"/src/codecs/music_ogg_stb.c "$m"/src/codecs/mp3utils.c
  cp "$m/include/SDL_mixer.h" "$inc/SDL2/"
  local g; g="$(srcdir libsdl2-image)"
  lib SDL2_image emcc "${sdl[@]}" -DLOAD_PNG -DLOAD_BMP -DUSE_STBIMAGE -- "$g"/IMG*.c
  cp "$g/SDL_image.h" "$inc/SDL2/"
}

run_step() { # name function: runs it, reports failures with the log's tail
  local t0=$SECONDS
  # In a subshell of its own, so that any failing command stops the step (errexit does not
  # reach into functions called as a condition).
  ( set -e; "$2" ) &
  if ! wait $!; then
    echo "web-deps: $1 failed; the end of $log:" >&2
    tail -30 "$log" >&2
    return 1
  fi
  echo "web-deps:   built $1 ($((SECONDS - t0)) s)"
}

# SDL2's configure is the long pole (hundreds of checks one after another): run the rest beside it.
run_step SDL2 build_sdl2 & sdl_pid=$!
(run_step "zlib, libpng" build_png && run_step freetype build_freetype) & png_pid=$!
run_step "Box2D, pugixml, Dear ImGui, SQLite" build_plain & plain_pid=$!
ok=1
for pid in $sdl_pid $png_pid $plain_pid; do wait "$pid" || ok=0; done
[ $ok = 1 ] || exit 1
run_step "SDL2_ttf, SDL2_mixer, SDL2_image" build_sdl_libs

touch "$prefix/.complete"
rm -rf "$work"
echo "web-deps: done in $((SECONDS - started)) s"
echo "$prefix" >&3
