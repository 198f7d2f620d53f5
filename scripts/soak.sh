#!/usr/bin/env bash
# The soak: the campaign over every shipped level (through the dialogs, lives and coins), round
# after round with a new player each, until 1,000 levels (or N) are cleared, in one process
# built with AddressSanitizer and leak checking. Fails on any sanitizer error, any leak or a
# round that stops before the last level; prints resident memory every 50 levels.
#   scripts/soak.sh [--levels N]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
levels=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="$2"; shift 2 ;;
    -h|--help) sed -n 2,7p "$0"; exit 0 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
fi
# The sanitizer build of the tests, with the soak program and the generated assets.
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTILEFALL_SANITIZE=ON -DTILEFALL_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$here/build-asan" -j "${TILEFALL_JOBS:-4}" --target soak tilefall tf_assets
# A small quarantine, so that resident memory shows the game's own growth, not the sanitizer's.
ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16:halt_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  "$here/build-asan/soak" --levels "$levels"
