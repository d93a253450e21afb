#!/usr/bin/env bash
# `floeplay /s` under its own Xvfb screen while the screen changes size with xrandr (to 1024x768 and back): the
# screensaver keeps running through both changes, and Escape (held, as a user would press it) still ends it with
# exit code 0. Skips (exit 77) where Xvfb, xrandr or xdotool is missing or the screen cannot be resized.
# Usage: tests/app/display-change.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: display-change.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/../lib/own-xvfb.sh"
for tool in Xvfb xrandr xdotool; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x "$build/floeplay" ] && [ -d "$build/media" ] || skip "no $build/floeplay or $build/media"

work=$(mktemp -d)
xvfb=
saver=
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A screen of its own; Xvfb picks a free display number and writes it to the file. -noreset: a server reset
# (when the last client goes) would forget the new mode.
own_xvfb -noreset -screen 0 1280x1024x24
export FLOEPLAY_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy
xrandr --newmode floeplay-1024x768 63.5 1024 1072 1176 1328 768 771 775 798 -hsync +vsync >/dev/null 2>&1 &&
  xrandr --addmode screen floeplay-1024x768 >/dev/null 2>&1 || skip "this X server cannot take a new mode"
output=$(xrandr | awk '/ connected/ {print $1; exit}')
[ -n "$output" ] || skip "no connected output"

(cd "$build/media" && exec "$build/floeplay" /s >"$work/out.txt" 2>&1) &
saver=$!
alive() { kill -0 "$saver" 2>/dev/null; }
sleep 2
alive || fail "floeplay /s ended before the change: $(cat "$work/out.txt")"
xrandr --output "$output" --mode floeplay-1024x768 || fail "xrandr could not change the screen"
sleep 1
alive || fail "floeplay /s ended when the screen became 1024x768: $(cat "$work/out.txt")"
xrandr --output "$output" --mode 1280x1024 || fail "xrandr could not change the screen back"
sleep 1
alive || fail "floeplay /s ended when the screen went back to 1280x1024: $(cat "$work/out.txt")"

# Escape held until the program ends (the first two seconds of the scene ignore input).
xdotool keydown Escape
for _ in $(seq 200); do alive || break; sleep 0.05; done
xdotool keyup Escape
alive && fail "floeplay /s still runs 10 seconds after Escape"
wait "$saver"
status=$?
saver=
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/out.txt")"
echo "floeplay /s ran through two screen changes and ended on Escape with exit code 0"
