#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each on the shipped files.
#   scripts/fuzz.sh [--runs N] [--jobs J] [--fork F] [--quick] [--no-build] [--dir DIR] [TARGET...]
# --runs: executions per target (default 10000000); --jobs: targets run at once (default 4);
# --fork: processes per target (default 1), so J x F cores are busy; --quick: build without
# optimisation, which halves the build and suits a short pass (CI); --no-build: use the
# targets already built; --dir: the build folder (default build-fuzz/).
# TARGET: level save lang moves layout map shop (default: all). Findings land in DIR/findings/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=10000000
jobs=4
fork=1
build=1
opt=-O2
out="$here/build-fuzz"
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --fork) fork="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --quick) opt=-O0; shift ;;
    --dir) out="$(realpath -m "$2")"; shift 2 ;;
    -h|--help) sed -n 2,10p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(level save lang moves layout map shop)

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
fi
if [ "$build" = 1 ]; then
  # Line tables are enough for the file and line of each frame in a finding's stack, and cost
  # far less to build than full debug information.
  CC=clang CXX=clang++ cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEFALL_FUZZ=ON \
    -DTILEFALL_TESTS=OFF -DTILEFALL_BENCH=OFF "${launcher[@]}" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -gline-tables-only -DNDEBUG" >/dev/null
  # Only the fuzz targets and the libraries they link: no tests, tools or generated art.
  cmake --build "$out" -j "${TILEFALL_JOBS:-4}" --target fuzz_targets
fi

# The shipped files of each kind are the seeds, one folder a line.
seeds() {
  case "$1" in
    level) printf '%s\n' "$here/assets/Levels" "$here/fuzz/seeds/level" ;;
    save) echo "$here/fuzz/seeds/save" ;;
    lang) mkdir -p "$out/seeds/lang" && cp "$here"/assets/strings-*.xml "$out/seeds/lang/" && echo "$out/seeds/lang" ;;
    moves) echo "$here/fuzz/seeds/moves" ;;
    layout) mkdir -p "$out/seeds/layout" && find "$here/assets" -name '*.layout.json' -exec cp {} "$out/seeds/layout/" \; &&
            echo "$out/seeds/layout" ;;
    map) mkdir -p "$out/seeds/map" && cp "$here/assets/MapConfig.json" "$out/seeds/map/" && echo "$out/seeds/map" ;;
    shop) mkdir -p "$out/seeds/shop" && cp "$here/assets/Configs/ShopConfig.json" "$out/seeds/shop/" && echo "$out/seeds/shop" ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"
mkdir -p "$out/findings" "$out/logs"
run_one() {
  local t="$1" corpus="$out/corpus/$1"
  mkdir -p "$corpus" "$out/findings/$t"
  local seed
  # One or more folders; earlier findings are kept in fuzz/seeds/.
  mapfile -t seed < <(seeds "$t")
  # A corpus of its own (it grows between runs); the seed folder is only read.
  local forked=()
  [ "$fork" -gt 1 ] && forked=(-fork="$fork")
  if "$out/fuzz/fuzz_$t" "${forked[@]}" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
       -artifact_prefix="$out/findings/$t/" "$corpus" "${seed[@]}" >"$out/logs/$t.log" 2>&1; then
    # The last status line: executions, coverage, corpus, speed.
    echo "fuzz: $t: $(grep -a '^#[0-9]' "$out/logs/$t.log" | tail -1 | sed 's/ lim: [0-9]*//'), no findings"
  else
    echo "fuzz: $t: FAILED, see $out/logs/$t.log and $out/findings/$t/" >&2
    tail -30 "$out/logs/$t.log" >&2
    return 1
  fi
}

fail=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || fail=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || fail=1; done
exit $fail
