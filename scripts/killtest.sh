#!/usr/bin/env bash
# The kill test: a game that saves again and again (build/savestress) is killed with SIGKILL
# at random moments, over and over, on one data folder. After each kill: the save file parses,
# the preference store passes SQLite's integrity check, neither has gone back behind what the
# game last reported saved, and no temporary files pile up.
#   scripts/killtest.sh [--kills N] [--build DIR]     (default 200 kills, build/)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kills=200
build="$here/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n 2,6p "$0"; exit 0 ;;
    *) echo "killtest: unknown option $1" >&2; exit 2 ;;
  esac
done
prog="$build/savestress"
[ -x "$prog" ] || { echo "killtest: $prog is missing; build first (scripts/setup.sh build)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "killtest: needs the sqlite3 program" >&2; exit 2; }
command -v python3 >/dev/null || { echo "killtest: needs python3" >&2; exit 2; }

data="$(mktemp -d)"
out="$data.out"
trap 'rm -rf "$data" "$out" "$out.err"' EXIT
fail() { echo "killtest: after kill $1: $2 (data folder kept: $data)" >&2; trap - EXIT; exit 1; }

level_floor=0 coins_floor=0
for ((i = 1; i <= kills; i++)); do
  "$prog" --data-dir "$data" >"$out" 2>"$out.err" &
  pid=$!
  # Wait for the start-up (slow on a busy machine), then let it save for a random while (0 to
  # 40 ms). The first line is read with the shell's own read: no process to fork per poll.
  start=$SECONDS first=""
  while [[ $first != loaded* ]] && ((SECONDS - start < 120)); do
    sleep 0.01
    IFS= read -r first <"$out" 2>/dev/null || true
  done
  sleep "0.0$((RANDOM % 40))"
  if [[ $first != loaded* ]]; then
    if command -v gdb >/dev/null; then gdb -batch -p "$pid" -ex "thread apply all bt" >"$data/stuck.txt" 2>&1 || true; fi
    kill -KILL "$pid" 2>/dev/null || true
    cp "$out.err" "$data/stderr.txt"
    fail "$i" "the game did not start within 2 minutes (stacks in stuck.txt)"
  fi
  kill -0 "$pid" 2>/dev/null || fail "$i" "the game had stopped by itself"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  read -r _ loaded_level loaded_coins <<<"$first"
  # What it started with must be what the previous run had reached.
  [ "$loaded_level" -ge "$level_floor" ] || fail "$i" "the save went back from level $level_floor to $loaded_level"
  [ "$loaded_coins" -ge "$coins_floor" ] || fail "$i" "the store went back from $coins_floor to $loaded_coins"
  last="$(grep -aE '^saved [0-9]+ [0-9]+$' "$out" | tail -1 || true)"
  if [ -n "$last" ]; then
    read -r _ level_floor coins_floor <<<"$last"
  fi

  level="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["highestLevelIndex"])' "$data/gamesave.dat" 2>/dev/null)" ||
    fail "$i" "gamesave.dat does not parse"
  [ "$level" -ge "$level_floor" ] || fail "$i" "gamesave.dat holds level $level, the game had saved $level_floor"
  [ "$(sqlite3 "$data/prefs.db" 'PRAGMA integrity_check')" = ok ] || fail "$i" "prefs.db fails its integrity check"
  coins="$(sqlite3 "$data/prefs.db" "SELECT value FROM prefs WHERE key = 'KillTestCoins'")"
  [ "${coins:-0}" -ge "$coins_floor" ] || fail "$i" "prefs.db holds $coins, the game had saved $coins_floor"
  level_floor=$level coins_floor=${coins:-0}
  temps="$(find "$data" -name 'gamesave.dat.tmp-*' | wc -l)"
  [ "$temps" -le 1 ] || fail "$i" "$temps temporary files are left"
  ! ls "$data" | grep -q 'broken\|corrupt' || fail "$i" "a file was set aside as damaged"
  if ((i % 50 == 0)); then echo "killtest: $i kills, level $level_floor, counter $coins_floor"; fi
done
# A last clean start sweeps what the last killed writer left.
"$prog" --data-dir "$data" --saves 1 >/dev/null 2>&1 || fail "$kills" "the last clean start failed"
[ "$(find "$data" -name 'gamesave.dat.tmp-*' | wc -l)" -eq 0 ] || fail "$kills" "temporary files survive a clean start"
echo "killtest: $kills kills, all checks held; level $level_floor, counter $coins_floor"
