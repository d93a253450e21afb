#!/usr/bin/env bash
# The keys and buttons that end `floeplay /s`, as a user gives them: under its own Xvfb screen, xdotool taps each
# input (pressed and let go at once, quicker than a frame) again and again.
#   end it (exit code 0): Space, Return, the keypad's Enter, Escape, the left and the right button;
#   leave it running:     the middle button, the wheel both ways, pointer movement, other keys, Ctrl+F.
# The inputs that must not end it are given, one after the other, until well past the time the ending ones took,
# so they come after the first two seconds of the scene (which ignore every input).
# Skips (exit 77) where Xvfb or xdotool is missing.
# Usage: tests/app/key-table.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: key-table.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/../lib/own-xvfb.sh"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x "$build/floeplay" ] && [ -d "$build/media" ] || skip "no $build/floeplay or $build/media"

work=$(mktemp -d)
xvfb=
saver=
cleanup() {
  [ -n "$saver" ] && kill -KILL "$saver" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

own_xvfb -screen 0 1280x1024x24
export FLOEPLAY_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy

alive() { kill -0 "$saver" 2>/dev/null; }
start() {
  (cd "$build/media" && exec "$build/floeplay" /s >"$work/out.txt" 2>&1) &
  saver=$!
  started=$(date +%s%3N)
}
finish() {  # the exit code of the ended program in $status
  wait "$saver"
  status=$?
  saver=
}
elapsed() { echo $(( $(date +%s%3N) - started )); }  # milliseconds since start

# name | the xdotool command that gives the input
ending=(
  "Space|key space"
  "Return|key Return"
  "keypad Enter|key KP_Enter"
  "Escape|key Escape"
  "left button|click 1"
  "right button|click 3"
)
staying=(
  "middle button|click 2"
  "wheel up|click 4"
  "wheel down|click 5"
  "pointer movement|mousemove_relative -- 40 30"
  "letter a|key a"
  "F1|key F1"
  "Tab|key Tab"
  "Shift|key shift"
  "Alt|key alt"
  "digit 1|key 1"
  "Ctrl+F|key ctrl+f"
)

slowest=0
for row in "${ending[@]}"; do
  name=${row%%|*}
  input=${row#*|}
  start
  for _ in $(seq 60); do
    alive || break
    # shellcheck disable=SC2086
    xdotool $input
    sleep 0.25
  done
  alive && fail "$name did not end floeplay /s in 15 seconds of taps"
  took=$(elapsed)
  finish
  [ "$status" -eq 0 ] || fail "$name: exit code $status: $(cat "$work/out.txt")"
  echo "ends:   $name (after $(( took / 1000 )).$(( took % 1000 / 100 )) s)"
  (( took > slowest )) && slowest=$took
done

# The inputs that must not end it, round and round until 3 seconds past the slowest end above.
until_time=$(( slowest + 3000 ))
start
last=
while (( $(elapsed) < until_time )); do
  for row in "${staying[@]}"; do
    alive || fail "floeplay /s ended after: $last ($(cat "$work/out.txt"))"
    last=${row%%|*}
    # shellcheck disable=SC2086
    xdotool ${row#*|}
    sleep 0.1
  done
done
sleep 0.5
alive || fail "floeplay /s ended after: $last ($(cat "$work/out.txt"))"
for row in "${staying[@]}"; do echo "stays:  ${row%%|*}"; done
# Still listening: Escape ends it.
for _ in $(seq 20); do
  alive || break
  xdotool key Escape
  sleep 0.25
done
alive && fail "floeplay /s did not end on Escape after the other inputs"
finish
[ "$status" -eq 0 ] || fail "exit code $status after Escape: $(cat "$work/out.txt")"
