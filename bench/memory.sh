#!/usr/bin/env bash
# Floeplay's memory over whole runs: for each build given, floeplay-capture of the opening and of the fireworks
# finale (fixed-step clock, seed 7, unpaced) on a fresh Xvfb screen, with /proc/PID/status sampled every 0.05 s.
# Prints, per run, the peak of VmRSS and RssAnon sampled, the whole run's peak resident size the kernel reports at
# the end (GNU time's %M, the end included) and the CPU time (user + system) per frame.
#
#   bench/memory.sh BUILD_DIR [BUILD_DIR...]
#
# Environment: MEMORY_SECONDS (length of each run in show seconds, 10), MEMORY_SIZE (1024x768), MEMORY_CORES (the
# cores to pin to, "2-3"; llvmpipe gets as many threads), MEMORY_REPEATS (1; the builds alternate), MEMORY_RUNS
# ("opening fireworks").
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: bench/memory.sh BUILD_DIR [BUILD_DIR...]" >&2; exit 2; }
seconds=${MEMORY_SECONDS:-10}
size=${MEMORY_SIZE:-1024x768}
cores=${MEMORY_CORES:-2-3}
repeats=${MEMORY_REPEATS:-1}
runs=${MEMORY_RUNS:-opening fireworks}
fps=60

first=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.sh"
bench_work "$first"

bench_xvfb "$size"
export SDL_AUDIODRIVER=dummy
threads=$(taskset -c "$cores" nproc)
export LP_NUM_THREADS=$threads
tick=$(getconf CLK_TCK)

echo "| build | run | peak VmRSS MB (sampled) | peak RssAnon MB | peak RSS MB (time %M) | CPU ms/frame |"
echo "|---|---|---|---|---|---|"
for _ in $(seq "$repeats"); do
  for b in "$@"; do
    build=$(cd "$b" && pwd)
    for run in $runs; do
      extra=()
      [ "$run" = fireworks ] && extra=(--rocket 1 --fireworks)
      timed=$work/time
      /usr/bin/time -f %M -o "$timed" taskset -c "$cores" "$build/floeplay-capture" --folder "$folder" --fps $fps \
        --seconds "$seconds" --size "$size" --seed 7 "${extra[@]}" >/dev/null 2>&1 &
      tpid=$!
      pid=
      for _ in $(seq 100); do
        pid=$(pgrep -P "$tpid" -x taskset || true)
        [ -z "$pid" ] && pid=$(pgrep -P "$tpid" || true)
        [ -n "$pid" ] && break
        sleep 0.01
      done
      rss=0 anon=0 cpu=0
      while kill -0 "$pid" 2>/dev/null; do
        if s=$(cat "/proc/$pid/status" 2>/dev/null); then
          r=$(awk '/^VmRSS/ {print $2}' <<<"$s")
          a=$(awk '/^RssAnon/ {print $2}' <<<"$s")
          [ -n "$r" ] && [ "$r" -gt "$rss" ] && rss=$r
          [ -n "$a" ] && [ "$a" -gt "$anon" ] && anon=$a
          c=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{print $12 + $13}') || true
          [ -n "$c" ] && cpu=$c
        fi
        sleep 0.05
      done
      wait "$tpid" || true
      total=$(cat "$timed" | tail -1)
      frames=$((seconds * fps + 1))
      awk -v b="$b" -v run="$run" -v rss="$rss" -v anon="$anon" -v total="$total" -v cpu="$cpu" -v tick="$tick" \
        -v frames="$frames" 'BEGIN { printf "| %s | %s | %.1f | %.1f | %.1f | %.2f |\n", b, run, rss / 1024,
          anon / 1024, total / 1024, 1000 * cpu / tick / frames }'
    done
  done
done
