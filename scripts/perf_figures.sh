#!/usr/bin/env bash
# The running game's figures under Xvfb, so that a change can be set against what came before:
# CPU per wall second while a level is idle and while it is played, frames shown, peak RSS and
# private memory in the level (all private pages, and the dirty ones alone: a library's file
# pages count as private while no other process maps it, so the first figure swings with what
# else runs; dirty and anonymous memory do not), start to first frame (and the window /
# renderer creation split), pixels written per frame, empty (black) frames, and the most
# texture memory the renderer held (texels x 4 bytes; a software GL keeps a copy of each in
# the process). Each figure is the median of --repeat runs, for each renderer (SDL's OpenGL
# renderer on Mesa, and SDL's software renderer).
#
#   scripts/perf_figures.sh [--build DIR] [--level N] [--repeat K] [--renderers "opengl software"]
#                           [--settle S] [--idle S] [--active S] [--keep DIR]
#
# Play is driven with xdotool: drags from the hanging tile to a fixed sequence of columns.
# CPU figures include every thread of the process (Mesa's too) and are as noisy as the machine
# is busy: run it on a quiet machine, or compare runs made side by side.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
level=12
repeat=3
renderers="opengl software"
settle=8
idle=5
active=6
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --level) level="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --renderers) renderers="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --active) active="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "perf_figures: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

game="$build/tilefall"
[ -x "$game" ] || { echo "perf_figures: no game at $game; build first (scripts/setup.sh build)" >&2; exit 1; }
for tool in xvfb-run xdotool awk; do
  command -v "$tool" >/dev/null || { echo "perf_figures: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
# A freshly linked game's pages are still dirty in the page cache, and smaps counts those
# the game touches as its own private dirty memory (about 4 MB of code): write them out first.
sync "$game" 2>/dev/null || sync

# A display of our own, the same size for every run.
if [ "${PERF_FIGURES_INNER:-}" != 1 ]; then
  exec xvfb-run -a -s "-screen 0 1080x1920x24" env PERF_FIGURES_INNER=1 "$0" --build "$build" --level "$level" \
    --repeat "$repeat" --renderers "$renderers" --settle "$settle" --idle "$idle" --active "$active" \
    ${keep:+--keep "$keep"}
fi

work="$(mktemp -d /tmp/tilefall-perf-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tick="$(getconf CLK_TCK)"
area=$((540 * 960))

# now in seconds (microsecond resolution)
now() { echo "${EPOCHREALTIME/,/.}"; }

# One sample of a process: time, CPU ticks (user + system), VmHWM, private memory, private dirty
# memory and anonymous memory in kB.
sample() { # pid
  local pid="$1" t ticks hwm priv anon
  t="$(now)"
  ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null)" || return 1
  read -r hwm anon < <(awk '/^VmHWM:/{h = $2} /^RssAnon:/{a = $2} END {print h + 0, a + 0}' "/proc/$pid/status" 2>/dev/null) ||
    return 1
  priv="$(awk '/^Private_(Clean|Dirty):/{s += $2} /^Private_Dirty:/{d = $2} END {print s + 0, d + 0}' \
    "/proc/$pid/smaps_rollup" 2>/dev/null)" || return 1
  [ -n "$hwm" ] && [ -n "$priv" ] || return 1
  echo "$t $ticks $hwm $priv $anon"
}

# Drags from the hanging tile down to one column after another, as a player taps along.
drive() { # window-id
  local wid="$1" cols=(80 460 150 390 220 320 110 430 260 180 350 60 480 240 300) i=0
  # Enter presses the ready dialog's play button.
  xdotool key --window "$wid" Return 2>/dev/null || return 0
  sleep 1.5
  while :; do
    local x="${cols[$((i % ${#cols[@]}))]}"
    xdotool mousemove --window "$wid" 270 200 mousedown 1 sleep 0.03 mousemove --window "$wid" "$x" 400 \
      sleep 0.03 mousemove --window "$wid" "$x" 600 sleep 0.03 mouseup 1 2>/dev/null || return 0
    i=$((i + 1))
    sleep 0.7
  done
}

# Starts the game, waits for the window, and leaves its pid in $pid.
launch() { # renderer data-dir frame-log args...
  local renderer="$1" data="$2" flog="$3"
  shift 3
  t0="$(now)"
  SDL_RENDER_DRIVER="$renderer" TILEFALL_FRAME_LOG="$flog" "$game" --data-dir "$data" "$@" >"$data/out.txt" 2>&1 &
  pid=$!
}

stop() { # pid
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# A level played: settle, idle, active, then quit. Prints "name value" lines.
run_level() { # renderer run-dir
  local renderer="$1" dir="$2"
  mkdir -p "$dir/data"
  local flog="$dir/frames.log" samples="$dir/samples.txt"
  launch "$renderer" "$dir/data" "$flog" --level "$level" --seed 1
  local start="$t0" idleStart idleEnd activeStart activeEnd wid="" driver=""
  idleStart="$(awk -v a="$start" -v b="$settle" 'BEGIN{printf "%.6f", a + b}')"
  idleEnd="$(awk -v a="$idleStart" -v b="$idle" 'BEGIN{printf "%.6f", a + b}')"
  activeEnd="$(awk -v a="$idleEnd" -v b="$active" 'BEGIN{printf "%.6f", a + b}')"
  : >"$samples"
  while kill -0 "$pid" 2>/dev/null; do
    sample "$pid" >>"$samples" || break
    local t
    t="$(now)"
    if [ -z "$driver" ] && awk -v t="$t" -v e="$idleEnd" 'BEGIN{exit !(t >= e)}'; then
      wid="$(xdotool search --name '^Tilefall$' 2>/dev/null | head -1)"
      if [ -n "$wid" ]; then
        drive "$wid" &
        driver=$!
      else
        echo "perf_figures: the game's window was not found; no active phase" >&2
        driver=none
      fi
    fi
    if awk -v t="$t" -v e="$activeEnd" 'BEGIN{exit !(t >= e)}'; then break; fi
    sleep 0.1
  done
  if [ -n "$driver" ] && [ "$driver" != none ]; then
    kill "$driver" 2>/dev/null || true
    wait "$driver" 2>/dev/null || true
  fi
  stop "$pid"
  [ -s "$flog" ] || { echo "perf_figures: the game showed no frame (see $dir/data/out.txt)" >&2; return 1; }
  awk -v t0="$start" -v is="$idleStart" -v ie="$idleEnd" -v ae="$activeEnd" -v tick="$tick" -v area="$area" '
    FNR == NR {  # samples: time ticks hwm private private-dirty anonymous
      n++; st[n] = $1; sc[n] = $2; if ($3 > hwm) hwm = $3; if ($4 > priv) priv = $4
      if ($5 > dirty) dirty = $5; if ($6 > anon) anon = $6; next
    }
    $1 == "open" {
      printf "open_s %.3f\nvideo_init_ms %.1f\nwindow_create_ms %.1f\nrenderer_create_ms %.1f\n", \
        $2 / 1e6 - t0, $7 / 1000, $9 / 1000, $11 / 1000
      next
    }
    $1 == "frame" {
      t = $2 / 1e6
      if (!first) { first = t; printf "first_frame_s %.3f\n", t - t0 }
      if ($3 > 0 && !firstFull) { firstFull = t; printf "first_level_frame_s %.3f\n", t - t0 }
      if ($3 == 0) empty++
      if ($7 > uploaded) uploaded = $7
      if (t >= is && t < ie) idleFrames++
      if (t >= ie && t < ae) { activeFrames++; px[activeFrames] = $6; calls += $4 + $5 }
    }
    function isort(a, m,   i, j, x) { for (i = 2; i <= m; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } return m }
    function cpu(a, b,   i, ta, tb, ca, cb) {  # CPU seconds per wall second between two times
      for (i = 1; i <= n; i++) { if (st[i] <= a || !ta) { ta = st[i]; ca = sc[i] } if (st[i] <= b) { tb = st[i]; cb = sc[i] } }
      return tb > ta ? (cb - ca) / tick / (tb - ta) : 0
    }
    END {
      printf "empty_frames %d\n", empty
      printf "idle_cpu %.3f\nidle_fps %.1f\n", cpu(is, ie), idleFrames / (ie - is)
      printf "active_cpu %.3f\nactive_fps %.1f\n", cpu(ie, ae), activeFrames / (ae - ie)
      if (activeFrames) {
        m = isort(px, activeFrames)
        printf "pixels_per_frame_x_area %.2f\n", px[int((m + 1) / 2)] / area
        printf "draw_calls_per_frame %.1f\n", calls / activeFrames
      }
      printf "peak_rss_mib %.1f\nprivate_mib %.1f\nprivate_dirty_mib %.1f\nanon_mib %.1f\n", \
        hwm / 1024, priv / 1024, dirty / 1024, anon / 1024
      printf "uploaded_texture_mib %.1f\n", uploaded / 1048576
    }' "$samples" "$flog"
}

# A normal start (the loading placeholder, then the level): how soon and how black.
run_start() { # renderer run-dir
  local renderer="$1" dir="$2"
  mkdir -p "$dir/data"
  local flog="$dir/frames.log"
  launch "$renderer" "$dir/data" "$flog" --seed 1
  local start="$t0"
  sleep 3
  stop "$pid"
  [ -s "$flog" ] || { echo "perf_figures: the game showed no frame (see $dir/data/out.txt)" >&2; return 1; }
  awk -v t0="$start" '
    $1 == "frame" {
      t = $2 / 1e6
      if (!first) first = t
      if ($3 > 0 && !full) full = t
      if ($3 == 0) empty++
    }
    END {
      printf "start_first_frame_s %.3f\n", first ? first - t0 : -1
      printf "start_first_drawn_frame_s %.3f\n", full ? full - t0 : -1
      printf "start_empty_frames %d\n", empty
    }' "$flog"
}

# Median of each figure over the runs, in the order the figures first appear.
medians() { # file of "name value" lines
  awk 'function isort(a, m,   i, j, x) { for (i = 2; i <= m; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } return m }
    { if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } v[$1, ++c[$1]] = $2 }
    END {
      for (i = 1; i <= k; i++) {
        name = order[i]; m = c[name]
        for (j = 1; j <= m; j++) a[j] = v[name, j] + 0
        isort(a, m); med = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
        line = sprintf("%-28s %10g   (", name, med)
        for (j = 1; j <= m; j++) line = line sprintf("%s%g", j > 1 ? " " : "", v[name, j])
        print line ")"
        delete a
      }
    }' "$1"
}

echo "Tilefall figures: level $level at 540x960 under Xvfb, $repeat run(s) per renderer, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "idle: ${settle}s..$((settle + idle))s after start; active (xdotool drags): the next ${active}s"
for r in $renderers; do
  figures="$work/$r.txt"
  : >"$figures"
  for i in $(seq 1 "$repeat"); do
    # Alternating the two kinds of run spreads the machine's noise over both.
    run_level "$r" "$work/$r-level-$i" >>"$figures"
    run_start "$r" "$work/$r-start-$i" >>"$figures"
  done
  echo
  echo "== renderer $r: median (each run)"
  medians "$figures"
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp -r "$work"/. "$keep"/
  echo
  echo "raw runs kept in $keep"
fi
