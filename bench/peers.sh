#!/usr/bin/env bash
# Floeplay beside the GL screensavers people would pick instead, on the same display and renderer: for each size,
# a fresh Xvfb screen of that size, and on it, one after the other, Floeplay's opening and its fireworks finale
# (floeplay-capture on a fixed-step clock and seed, unpaced, so it draws as fast as it can) and xscreensaver's
# atlantis and glschool unthrottled (-delay 0, on the root window of the screen). Every program's buffer swaps are
# counted by our preload (libswapcount.so) and its CPU time (user + system of all its threads) read from the
# kernel's accounting, both sampled after a warm-up and again a measuring time later. Also Floeplay's start-up to
# the first scene frame and its peak resident memory.
#
#   bench/peers.sh [BUILD_DIR]        (default: build)
#
# Environment: PEERS_SECONDS (measuring time, 20), PEERS_WARMUP (4), PEERS_SIZES ("800x600 1024x768"),
# PEERS_CORES (2: every program runs on that many cores, and llvmpipe with that many threads; 0 for all cores).
# Prints a Markdown table, figures as ratios to the peers measured in the same run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${PEERS_SECONDS:-20}
warmup=${PEERS_WARMUP:-4}
sizes=${PEERS_SIZES:-"800x600 1024x768"}
cores=${PEERS_CORES:-2}
hacks=/usr/libexec/xscreensaver

# The peers and the X server, from Debian's packages (atlantis is in the extra set).
missing=()
[ -x "$hacks/glschool" ] || missing+=(xscreensaver-gl)
[ -x "$hacks/atlantis" ] || missing+=(xscreensaver-gl-extra)
command -v Xvfb >/dev/null || missing+=(xvfb)
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq >/dev/null
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

capture=$build/floeplay-capture
preload=$build/bench/libswapcount.so
for f in "$capture" "$preload" "$build/bench/bench_scene"; do
  [ -e "$f" ] || { echo "peers.sh: $f is missing; build first (cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d)
xpid=
mpid=
cleanup() {
  [ -n "$mpid" ] && kill -9 "$mpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
folder=$work/install
"$build/bench/bench_scene" --make-folder "$folder"

pin=()
if [ "$cores" -gt 0 ]; then
  pin=(taskset -c "0-$((cores - 1))")
  export LP_NUM_THREADS=$cores
fi
export SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)

cpu_ticks() {  # user + system ticks of all of a process's threads
  sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# measure LABEL SIZE WAIT_FOR CMD...: runs CMD with the swap counter; samples after the warm-up (and, when
# WAIT_FOR is not "-", after that text has appeared in its output) and again $seconds later. Appends a row to rows.
rows=$work/rows
measure() {
  local label=$1 size=$2 waitfor=$3
  shift 3
  local counts=$work/counts log=$work/log
  rm -f "$counts" "$log"
  SWAPCOUNT_OUT=$counts LD_PRELOAD=$preload "${pin[@]}" "$@" >"$log" 2>&1 &
  local pid=$!
  mpid=$pid
  if [ "$waitfor" != "-" ]; then
    for _ in $(seq 600); do
      grep -q "$waitfor" "$log" 2>/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
  fi
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "peers.sh: $label ended early:" >&2
    tail -5 "$log" >&2
    stop "$pid"
    return 1
  fi
  kill -USR1 "$pid"
  local c1 c2 rss
  c1=$(cpu_ticks "$pid")
  sleep "$seconds"
  kill -USR1 "$pid"
  c2=$(cpu_ticks "$pid")
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  sleep 0.3
  stop "$pid"

  tail -2 "$counts" | awk -v label="$label" -v size="$size" -v c1="$c1" -v c2="$c2" -v tick="$tick" -v rss="$rss" '
    NR == 1 { s1 = $2; t1 = $3 }
    NR == 2 { s2 = $2; t2 = $3 }
    END {
      frames = s2 - s1; secs = (t2 - t1) / 1e9; cpu = (c2 - c1) / tick
      if (frames <= 0) { printf "%s %s 0 0 0 %d\n", label, size, rss / 1024; exit }
      printf "%s %s %.1f %.2f %.1f %d\n", label, size, frames / secs, 1000 * cpu / frames, 100 * cpu / secs, rss / 1024
    }' >>"$rows"
}

# SDL turns SIGTERM into a quit event that a capture never reads: terminate, then kill.
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 10); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

free_display() {
  local d=90
  while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
  echo "$d"
}

: >"$rows"
for size in $sizes; do
  d=$(free_display)
  Xvfb ":$d" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
  export DISPLAY=:$d
  common=(--folder "$folder" --fps 60 --seconds 3600 --size "$size" --seed 7)
  measure "Floeplay-opening" "$size" - "$capture" "${common[@]}"
  measure "Floeplay-fireworks" "$size" "fireworks from frame" "$capture" "${common[@]}" --fireworks
  measure "atlantis" "$size" - "$hacks/atlantis" -root -delay 0
  measure "glschool" "$size" - "$hacks/glschool" -root -delay 0
  stop "$xpid"
  xpid=
done

# Start-up: from launch to the first scene frame (a run of one frame, and its teardown), best of three.
d=$(free_display)
Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
export DISPLAY=:$d
best=
for _ in 1 2 3; do
  t0=$(date +%s%N)
  "${pin[@]}" "$capture" --folder "$folder" --fps 60 --seconds 0 --size 1024x768 --seed 7 >/dev/null 2>&1
  ms=$((($(date +%s%N) - t0) / 1000000))
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done

cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
mesa=$(dpkg-query -W -f='${Version}' libgl1-mesa-dri 2>/dev/null || echo "?")
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Machine: $cpu, $(nproc) cores ($([ "$cores" -gt 0 ] && echo "programs pinned to $cores, llvmpipe with $cores threads" || echo "all used")), $(free -g | awk '/Mem:/ {print $2}') GB; Xvfb, Mesa llvmpipe $mesa; ${seconds} s each after ${warmup} s; load average at the end $load (a shared machine)."
echo
echo "| Program | Size | fps | CPU ms/frame | CPU % | fps ÷ atlantis | CPU/frame ÷ atlantis | fps ÷ glschool | CPU/frame ÷ glschool | peak RSS MB |"
echo "|---|---|---|---|---|---|---|---|---|---|"
awk '
  { label[NR] = $1; size[NR] = $2; fps[NR] = $3; cpf[NR] = $4; pct[NR] = $5; rss[NR] = $6
    if ($1 == "atlantis") { afps[$2] = $3; acpf[$2] = $4 }
    if ($1 == "glschool") { gfps[$2] = $3; gcpf[$2] = $4 } }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    for (i = 1; i <= NR; ++i) {
      s = size[i]
      printf "| %s | %s | %.1f | %.2f | %.0f | %s | %s | %s | %s | %s |\n", label[i], s, fps[i], cpf[i], pct[i],
             ratio(fps[i], afps[s]), ratio(cpf[i], acpf[s]), ratio(fps[i], gfps[s]), ratio(cpf[i], gcpf[s]),
             label[i] ~ /^Floeplay/ ? rss[i] : "-"
    }
  }' "$rows"
echo
echo "Start-up to the first scene frame (launch to exit of a one-frame run at 1024x768, best of 3): ${best} ms."
