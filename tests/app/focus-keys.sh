#!/usr/bin/env bash
# `floeplay /s` takes the keyboard and the pointer for itself: under its own Xvfb screen, with a second window
# that has the keyboard focus (xev, focused by xdotool after the screensaver went full screen), Space held still
# ends it with exit code 0. Skips (exit 77) where Xvfb, xdotool or xev is missing.
# Usage: tests/app/focus-keys.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: focus-keys.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/../lib/own-xvfb.sh"
for tool in Xvfb xdotool xev; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x "$build/floeplay" ] && [ -d "$build/media" ] || skip "no $build/floeplay or $build/media"

work=$(mktemp -d)
xvfb=
saver=
other=
cleanup() {
  [ -n "$saver" ] && kill -KILL "$saver" 2>/dev/null
  [ -n "$other" ] && kill "$other" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

own_xvfb -screen 0 1280x1024x24
export FLOEPLAY_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy

(cd "$build/media" && exec "$build/floeplay" /s >"$work/out.txt" 2>&1) &
saver=$!
alive() { kill -0 "$saver" 2>/dev/null; }
sleep 4
alive || fail "floeplay /s ended by itself: $(cat "$work/out.txt")"

# The second window, on top and focused.
xev -name floeplay-focus-test -geometry 300x200+20+20 >/dev/null 2>&1 &
other=$!
focus=
for _ in $(seq 100); do
  focus=$(xdotool search --onlyvisible --name '^floeplay-focus-test$' 2>/dev/null | head -1)
  [ -n "$focus" ] && break
  sleep 0.05
done
[ -n "$focus" ] || skip "xev showed no window"
xdotool windowraise "$focus" windowfocus --sync "$focus" || fail "xdotool could not focus the second window"
[ "$(xdotool getwindowfocus)" = "$focus" ] || fail "the second window did not get the focus"

# Space held until the program ends (the first two seconds of the scene ignore input).
xdotool keydown space
for _ in $(seq 200); do alive || break; sleep 0.05; done
xdotool keyup space
alive && fail "floeplay /s still runs 10 seconds after Space, with another window focused"
wait "$saver"
status=$?
saver=
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/out.txt")"
echo "Space held ended floeplay /s with exit code 0 while another window had the focus"
