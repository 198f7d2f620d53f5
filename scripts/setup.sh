#!/usr/bin/env bash
# Sets up a fresh Debian machine for Tilefall and builds it.
#   scripts/setup.sh run [game flags...]   install, build, start the game
#   scripts/setup.sh test                  install, build, run every test (plain and sanitized)
#   scripts/setup.sh build                 install and build only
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
  fonts-dejavu-core fonts-noto-cjk xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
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
build() { # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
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
    # The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
    build "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTILEFALL_SANITIZE=ON -DTILEFALL_BENCH=OFF
    (cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure -j "$jobs" --timeout 600)
    # The game itself must start and stop cleanly without a window.
    "$here/build/tilefall" --headless --frames 120 --data-dir "$(mktemp -d)"
    echo "setup: all tests passed"
    ;;
  *)
    echo "usage: scripts/setup.sh run|test|build" >&2
    exit 2
    ;;
esac
