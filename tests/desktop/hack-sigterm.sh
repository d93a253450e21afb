#!/usr/bin/env bash
# The hack as a host runs it: floeplay-xscreensaver --root on its own Xvfb screen (the root window, as xscreensaver
# hands over), with --fps; SIGTERM once the scene runs ends it by SIGTERM after its orderly release, as every hack
# ends, so the host sees the death it asked for. Skips (77) where Xvfb or xdotool is missing.
# Usage: tests/desktop/hack-sigterm.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: hack-sigterm.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/../lib/own-xvfb.sh"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x "$build/floeplay-xscreensaver" ] && [ -d "$build/media" ] || skip "no $build/floeplay-xscreensaver or media"

work=$(mktemp -d)
xvfb=
hack=
cleanup() {
  [ -n "$hack" ] && kill -KILL "$hack" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

own_xvfb -noreset -screen 0 640x480x24
export SDL_AUDIODRIVER=dummy FLOEPLAY_SOUNDFONT=/nonexistent/none.sf2
# The server takes clients once it answers; -noreset keeps it from resetting (and refusing a moment) each time
# the last client goes.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "Xvfb on $DISPLAY does not answer"

(cd "$build/media" && exec "$build/floeplay-xscreensaver" --root --fps >"$work/out.txt" 2>&1) &
hack=$!
# The loading screen is up once the root window shows something other than black; the scene follows within a
# second or two (a signal before the frame loop runs ends the start-up at once, with 0).
running=
for _ in $(seq 120); do
  kill -0 "$hack" 2>/dev/null || fail "the hack ended by itself: $(cat "$work/out.txt")"
  if command -v import >/dev/null; then
    import -window root -resize 1x1 txt:- 2>/dev/null | grep -qv '#000000' && { running=1; break; }
  fi
  sleep 0.25
done
[ -n "$running" ] || sleep 5  # without ImageMagick, time enough to be in the scene
sleep 6
kill -0 "$hack" 2>/dev/null || fail "the hack ended by itself: $(cat "$work/out.txt")"
kill -TERM "$hack"
wait "$hack"
status=$?
hack=
[ "$status" -eq $((128 + 15)) ] || fail "exit status $status after SIGTERM, want death by SIGTERM: $(cat "$work/out.txt")"
grep -q "fps" "$work/out.txt" && fail "the frame rate went to standard error: $(cat "$work/out.txt")"
echo "floeplay-xscreensaver ended by SIGTERM after its release"
