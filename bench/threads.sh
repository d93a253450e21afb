#!/usr/bin/env bash
# Where a frame's processor time goes by thread: Floeplay's main thread (the show, the music's offline mix, the GL
# calls and llvmpipe's vertex work, clipping and binning) and llvmpipe's rasteriser threads (triangle set-up in
# tiles, shading, texture fetches, blending), for the opening with each part left out in turn and for the held
# fireworks. floeplay-capture runs unpaced on a fixed-step clock and seed, pinned like bench/peers.sh; each
# thread's user + system time is read from the kernel after a warm-up and again a measuring time later, and the
# frames between from our swap counter (libswapcount.so).
#
#   bench/threads.sh [BUILD_DIR]        (default: build)
#
# Environment: THREADS_SECONDS (measuring time, 15), THREADS_WARMUP (4), THREADS_SIZE (800x600), THREADS_CORES
# ("0-1": the cores it runs on; llvmpipe gets as many threads). Prints a Markdown table in ms of CPU a frame.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${THREADS_SECONDS:-15}
warmup=${THREADS_WARMUP:-4}
size=${THREADS_SIZE:-800x600}
cores=${THREADS_CORES:-0-1}
capture=$build/floeplay-capture
preload=$build/bench/libswapcount.so
for f in "$capture" "$preload" "$build/bench/bench_scene"; do
  [ -e "$f" ] || { echo "threads.sh: $f is missing; build first (cmake --build $build)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "threads.sh: Xvfb is missing" >&2; exit 1; }

. "$root/bench/lib.sh"
bench_work "$build"

threads=$(taskset -c "$cores" nproc)
export LP_NUM_THREADS=$threads SDL_AUDIODRIVER=dummy
tick=$(getconf CLK_TCK)
bench_xvfb "$size"

# Ticks of the main thread and of llvmpipe's threads: "main raster".
ticks() {
  for t in /proc/"$1"/task/*; do
    echo "$(cat "$t/comm") $(sed 's/^.*) //' "$t/stat" | awk '{print $12 + $13}')"
  done | awk '{ if ($1 ~ /^llvmpipe/) r += $NF; else m += $NF } END { print m + 0, r + 0 }'
}

stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 10); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# row LABEL ARGS...: one run of the capture with ARGS.
row() {
  local label=$1
  shift
  local counts=$work/counts log=$work/log
  rm -f "$counts" "$log"
  SWAPCOUNT_OUT=$counts LD_PRELOAD=$preload taskset -c "$cores" "$capture" --folder "$folder" --fps 60 \
    --seconds 3600 --size "$size" --seed 7 "$@" >"$log" 2>&1 &
  local pid=$!
  mpid=$pid
  if [[ " $* " == *" --fireworks "* ]]; then
    for _ in $(seq 600); do
      grep -q "fireworks from frame" "$log" 2>/dev/null && break
      sleep 0.2
    done
  fi
  sleep "$warmup"
  kill -USR1 "$pid"
  local t1 t2
  t1=$(ticks "$pid")
  sleep "$seconds"
  kill -USR1 "$pid"
  t2=$(ticks "$pid")
  sleep 0.3
  stop "$pid"
  mpid=
  tail -2 "$counts" | awk -v label="$label" -v t1="$t1" -v t2="$t2" -v tick="$tick" '
    NR == 1 { s1 = $2 } NR == 2 { s2 = $2 }
    END {
      split(t1, a, " "); split(t2, b, " "); f = s2 - s1
      if (f <= 0) { printf "| %s | 0 | - | - | - |\n", label; exit }
      m = (b[1] - a[1]) * 1000 / tick / f; r = (b[2] - a[2]) * 1000 / tick / f
      printf "| %s | %d | %.2f | %.2f | %.2f |\n", label, f, m, r, m + r
    }'
}

echo "$size, cores $cores (llvmpipe with $threads threads), ${seconds} s each after ${warmup} s; load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo
echo "| Frame | Frames | Main (and other) threads ms | Rasteriser threads ms | All ms |"
echo "|---|---|---|---|---|"
row "opening"
for part in sky sea meshes sprites; do row "opening without the $part" --leave-out "$part"; done
row "opening without all four" --leave-out sky,sea,meshes,sprites
row "fireworks (held)" --fireworks
