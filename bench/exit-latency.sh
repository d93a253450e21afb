#!/usr/bin/env bash
# Exit latency: how long `floeplay /s` takes to end after the user presses Escape (past the 2-second guard), from
# the key going down to the process's end. Runs under its own Xvfb screen; needs xdotool (installed when missing).
# Usage: bench/exit-latency.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
command -v xdotool >/dev/null || { as_root=(); [ "$(id -u)" -ne 0 ] && as_root=(sudo);
  "${as_root[@]}" apt-get install -y -qq xdotool >/dev/null; }
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display FLOEPLAY_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy
for i in $(seq "$runs"); do
  (cd "$build/media" && exec "$build/floeplay" /s >/dev/null 2>&1) &
  pid=$!
  sleep 8  # loading screen, then well past the guard
  start=$(date +%s%N)
  xdotool keydown Escape
  while kill -0 "$pid" 2>/dev/null; do sleep 0.001; done
  end=$(date +%s%N)
  xdotool keyup Escape
  wait "$pid" 2>/dev/null || true
  echo "run $i: $(( (end - start) / 1000000 )) ms from Escape to the end of the process"
done
