#!/usr/bin/env bash
# Sets up a fresh Debian machine for Tilefall and builds it.
#   scripts/setup.sh run [game flags...]   install, build, start the game
#   scripts/setup.sh test                  install, build, run every test (plain and sanitized,
#                                          then the browser build's)
#   scripts/setup.sh build                 install and build only
#   scripts/setup.sh web                   also build the game for the browser into build-web/
#   scripts/setup.sh serve-web [PORT]      build it and serve it on 127.0.0.1 (port 8080)
#   scripts/setup.sh test-web              build it and run its browser test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-build}"
[ $# -gt 0 ] && shift

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev libtweeny-dev libimgui-dev libbox2d-dev
  libpng-dev libx11-dev libfontconfig-dev libcairo2-dev libpango1.0-dev ccache
  libcurl4-openssl-dev libssl-dev
  clang libclang-rt-14-dev sqlite3 python3
  fonts-dejavu-core fonts-noto-cjk xvfb xauth xdotool
)

# The browser build: Emscripten, the tools that fetch and unpack Debian's sources and
# generate SQLite's single file, the font subsetter, and the browser its test drives.
web_packages=(emscripten dpkg-dev tcl python3-fonttools chromium)
case "$mode" in
  test|web|serve-web|test-web) packages+=("${web_packages[@]}") ;;
esac
# npm comes with Node where Node came from elsewhere than Debian.
case "$mode" in
  test|test-web) command -v npm >/dev/null 2>&1 || packages+=(npm) ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs="${TILEFALL_JOBS:-$(nproc)}"
# ccache keeps compiled objects between runs (CI runs on the developer's own machine, so its
# cache survives); the base directory makes clones in other folders share it.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
fi
web_launcher=()
if command -v ccache >/dev/null 2>&1; then
  web_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
build_targets=()  # empty: everything
build() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" ${build_targets[@]+"${build_targets[@]}"}
}

# The web libraries are built from Debian's source packages: the configured suites need
# deb-src lines beside their deb lines.
ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then return; fi
  local list=/etc/apt/sources.list.d/tilefall-deb-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo_cmd[@]}" tee "$list.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo_cmd[@]}" tee "$list.list" >/dev/null
  fi
  echo "setup: adding Debian's source package lists"
  "${sudo_cmd[@]}" apt-get update -qq
}

# The browser build into build-web/: the desktop build first (its generated art and sounds
# are shipped, and the browser test compares against it), then the libraries, then the game.
build_web() {
  build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ensure_deb_src
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # Emscripten's tools need Debian's node modules
  echo "setup: the browser build (its libraries, then the game into build-web/)"
  local deps
  deps="$(TILEFALL_JOBS="$jobs" "$here/scripts/web-deps.sh")"
  emcmake cmake -S "$here" -B "$here/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTILEFALL_WEB_DEPS="$deps" -DTILEFALL_WEB_ASSETS="$here/build/assets" "${web_launcher[@]}" >/dev/null
  cmake --build "$here/build-web" -j "$jobs"
  echo "setup: the web build is in $here/build-web ($(du -sh "$here/build-web/tilefall.wasm" | cut -f1) program," \
    "$(du -sh "$here/build-web/tilefall.data" | cut -f1) assets)"
}

# The browser test: Debian's chromium through playwright-core, on 127.0.0.1 only. Each step
# has a time limit, so a stuck download or browser ends the run with a message, not a hang.
test_web() {
  local t0=$SECONDS
  build_web
  local browser="${TILEFALL_CHROMIUM:-/usr/bin/chromium}"
  if [ ! -x "$browser" ]; then
    echo "setup: no browser at $browser for the browser test (apt-get install chromium, or set TILEFALL_CHROMIUM)" >&2
    exit 1
  fi
  # playwright-core as the lock file pins it: kept when it is there already, else from npm's
  # own cache when it has it.
  if ! (cd "$here/tests/web" && node -e '
      const want = require("./package-lock.json").packages["node_modules/playwright-core"].version;
      process.exit(require("./node_modules/playwright-core/package.json").version === want ? 0 : 1)' 2>/dev/null); then
    if ! (cd "$here/tests/web" && timeout 300 npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null); then
      echo "setup: npm could not install the browser test's playwright-core (tests/web/package-lock.json)" >&2
      exit 1
    fi
  fi
  if ! timeout 600 node "$here/tests/web/web_test.js" "$here/build-web" "$here/build"; then
    echo "setup: the browser test failed or took more than 10 minutes" >&2
    exit 1
  fi
  echo "setup: the browser build and its test took $((SECONDS - t0)) s"
}

case "$mode" in
  build)
    build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  run)
    build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$here/build/tilefall" "$@"
    ;;
  test)
    build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd "$here/build" && ctest --output-on-failure -j "$jobs" --timeout 300)
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer. That tree
    # builds what the tests run (the test program and the programs it starts); the developer
    # tools no test starts (levelgen, soak, savestress, render_check) were built above.
    build_targets=(--target tilefall_tests)
    build "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTILEFALL_SANITIZE=ON -DTILEFALL_BENCH=OFF
    build_targets=()
    (cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure -j "$jobs" --timeout 600)
    # Each fuzz target briefly over the shipped files (clang, AddressSanitizer and
    # UndefinedBehaviorSanitizer, unoptimised; only the libraries the targets link are built).
    TILEFALL_JOBS="$jobs" "$here/scripts/fuzz.sh" --quick --runs 3000
    # The game itself must start and stop cleanly without a window.
    "$here/build/tilefall" --headless --frames 120 --data-dir "$(mktemp -d)"
    # Five levels in a row through the dialogs, lives and coins, as a player plays them.
    "$here/build/tilefall" --headless --autoplay --campaign 5 --revive coins --data-dir "$(mktemp -d)" \
      2>/dev/null | tail -n 1
    # The browser build and its test in headless Chromium.
    test_web
    echo "setup: all tests passed"
    ;;
  web)
    build_web
    ;;
  serve-web)
    build_web
    exec node "$here/tests/web/serve.js" "$here/build-web" "${1:-8080}"
    ;;
  test-web)
    test_web
    ;;
  *)
    echo "usage: scripts/setup.sh run|test|build|web|serve-web|test-web" >&2
    exit 2
    ;;
esac
