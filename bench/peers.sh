#!/usr/bin/env bash
# Floeplay beside the GL screensavers people would pick instead, on the same display and renderer: for each size,
# a fresh Xvfb screen of that size, and on it, one after the other, Floeplay's opening, its fireworks finale and its
# empty frame (floeplay-capture on a fixed-step clock and seed, unpaced, so it draws as fast as it can; the empty
# frame runs the show and clears and presents every frame with nothing of the scene drawn), xscreensaver's atlantis
# and glschool unthrottled (-delay 0, on the root window of the screen) and glxgears in a window of the screen's
# size. Every program's buffer swaps are counted by our preload (libswapcount.so) and its CPU time (user + system of
# all its threads) read from the kernel's accounting, both sampled after a warm-up and again a measuring time
# later. Also Floeplay's start-up to the first scene frame and its peak resident memory.
#
#   bench/peers.sh [BUILD_DIR [BEFORE_BUILD_DIR]]        (default: build)
#
# With a second build, each of Floeplay's rows is measured for it too, right after the first build's, so that a
# change is judged side by side on the same load ("before" rows; its capture must know --draw-nothing for the empty
# frame). The whole set runs PEERS_REPEATS times, one after the other, and each figure is the median of the runs.
#
# Environment: PEERS_SECONDS (measuring time, 20), PEERS_WARMUP (4), PEERS_SIZES ("800x600 1024x768"),
# PEERS_CORES (2: every program runs on that many cores, and llvmpipe with that many threads; 0 for all cores),
# PEERS_REPEATS (1), PEERS_PROGRAMS (which rows: "opening fireworks empty atlantis glschool glxgears").
# Prints a Markdown table, figures as ratios to the peers measured in the same run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
before=
[ -n "${2:-}" ] && before=$(cd "$2" && pwd)
repeats=${PEERS_REPEATS:-1}
programs=" ${PEERS_PROGRAMS:-opening fireworks empty atlantis glschool glxgears} "
seconds=${PEERS_SECONDS:-20}
warmup=${PEERS_WARMUP:-4}
sizes=${PEERS_SIZES:-"800x600 1024x768"}
cores=${PEERS_CORES:-2}
hacks=/usr/libexec/xscreensaver

# The peers and the X server, from Debian's packages (atlantis is in the extra set).
missing=()
[ -x "$hacks/glschool" ] || missing+=(xscreensaver-gl)
[ -x "$hacks/atlantis" ] || missing+=(xscreensaver-gl-extra)
command -v glxgears >/dev/null || missing+=(mesa-utils)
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
for f in "$capture" "$preload" "$build/bench/bench_scene" ${before:+"$before/floeplay-capture"}; do
  [ -e "$f" ] || { echo "peers.sh: $f is missing; build first (cmake --build $build)" >&2; exit 1; }
done

. "$root/bench/lib.sh"
bench_work "$build"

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

: >"$rows"
wants() { [[ "$programs" == *" $1 "* ]]; }
# floeplay_rows SIZE LABEL-SUFFIX CAPTURE: Floeplay's rows for one build.
floeplay_rows() {
  local size=$1 suffix=$2 cap=$3
  local common=(--folder "$folder" --fps 60 --seconds 3600 --size "$size" --seed 7)
  if wants opening; then measure "Floeplay-opening$suffix" "$size" - "$cap" "${common[@]}"; fi
  if wants fireworks; then
    measure "Floeplay-fireworks$suffix" "$size" "fireworks from frame" "$cap" "${common[@]}" --fireworks
  fi
  if wants empty; then measure "Floeplay-empty$suffix" "$size" - "$cap" "${common[@]}" --draw-nothing; fi
}
for _ in $(seq "$repeats"); do
  for size in $sizes; do
    bench_xvfb "$size"
    floeplay_rows "$size" "" "$capture"
    [ -n "$before" ] && floeplay_rows "$size" "-before" "$before/floeplay-capture"
    if wants atlantis; then measure "atlantis" "$size" - "$hacks/atlantis" -root -delay 0; fi
    if wants glschool; then measure "glschool" "$size" - "$hacks/glschool" -root -delay 0; fi
    if wants glxgears; then measure "glxgears" "$size" - glxgears -geometry "$size+0+0"; fi
    stop "$xpid"
    xpid=
  done
done

# Start-up: from launch to the first scene frame (a run of one frame, and its teardown), best of three.
bench_xvfb 1024x768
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
echo "Machine: $cpu, $(nproc) cores ($([ "$cores" -gt 0 ] && echo "programs pinned to $cores, llvmpipe with $cores threads" || echo "all used")), $(free -g | awk '/Mem:/ {print $2}') GB; Xvfb, Mesa llvmpipe $mesa; ${seconds} s each after ${warmup} s, median of $repeats; load average at the end $load (a shared machine)."
echo
echo "| Program | Size | fps | CPU ms/frame | CPU % | fps ÷ atlantis | CPU/frame ÷ atlantis | fps ÷ glschool | CPU/frame ÷ glschool | CPU/frame ÷ glxgears | peak RSS MB |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
# The median of each program's runs (the rows of one label and size, in the order they were measured).
awk '
  function median(list, n,   a, i, j, t) {
    n = split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { key = $1 " " $2
    if (!(key in seen)) { seen[key] = 1; order[++count] = key; label[key] = $1; size[key] = $2 }
    fpsl[key] = fpsl[key] " " $3; cpfl[key] = cpfl[key] " " $4; pctl[key] = pctl[key] " " $5; rssl[key] = rssl[key] " " $6
    runs[key]++ }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    for (i = 1; i <= count; ++i) {
      k = order[i]
      fps[k] = median(fpsl[k]); cpf[k] = median(cpfl[k]); pct[k] = median(pctl[k]); rss[k] = median(rssl[k])
      if (label[k] == "atlantis") { afps[size[k]] = fps[k]; acpf[size[k]] = cpf[k] }
      if (label[k] == "glschool") { gfps[size[k]] = fps[k]; gcpf[size[k]] = cpf[k] }
      if (label[k] == "glxgears") xcpf[size[k]] = cpf[k]
    }
    for (i = 1; i <= count; ++i) {
      k = order[i]; s = size[k]
      printf "| %s | %s | %.1f | %.2f | %.0f | %s | %s | %s | %s | %s | %s |\n", label[k], s, fps[k], cpf[k], pct[k],
             ratio(fps[k], afps[s]), ratio(cpf[k], acpf[s]), ratio(fps[k], gfps[s]), ratio(cpf[k], gcpf[s]),
             ratio(cpf[k], xcpf[s]), label[k] ~ /^Floeplay/ ? rss[k] : "-"
    }
  }' "$rows"
echo
echo "Start-up to the first scene frame (launch to exit of a one-frame run at 1024x768, best of 3): ${best} ms."
