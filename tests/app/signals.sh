#!/usr/bin/env bash
# `floeplay /s` ends with exit code 0 on SIGTERM, SIGINT and SIGHUP, under its own Xvfb screen (Mesa's software
# renderer, so no hardware device is found):
#   - while the no-hardware warning box is up, within a second of the signal (nothing else can end it there);
#   - while the scene runs, through the orderly close.
# Skips (exit 77) where Xvfb or xdotool is missing.
# Usage: tests/app/signals.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: signals.sh BUILD_DIR}" && pwd)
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
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
unset FLOEPLAY_NONINTERACTIVE

alive() { kill -0 "$saver" 2>/dev/null; }
start() {  # start [environment...]: floeplay /s from the media folder
  (cd "$build/media" && exec env "$@" "$build/floeplay" /s >"$work/out.txt" 2>&1) &
  saver=$!
}
# Waits up to $1 seconds for the program to end; its exit code in $status.
ended_within() {
  local tenths=$(( $1 * 10 ))
  for _ in $(seq "$tenths"); do alive || break; sleep 0.1; done
  alive && return 1
  wait "$saver"
  status=$?
  saver=
  return 0
}
box_up() { xdotool search --onlyvisible --name '^Floeplay Screensaver$' >/dev/null 2>&1; }

for signal in TERM INT HUP; do
  # The warning box: shown before any window of the scene, and it waits for OK.
  start
  for _ in $(seq 200); do box_up && break; alive || break; sleep 0.05; done
  box_up || fail "no warning box came up: $(cat "$work/out.txt")"
  sleep 0.5
  alive || fail "floeplay /s went on past its warning box: $(cat "$work/out.txt")"
  kill -s "$signal" "$saver"
  ended_within 1 || fail "SIG$signal did not end floeplay /s within a second while its warning box was up"
  [ "$status" -eq 0 ] || fail "SIG$signal with the box up: exit code $status"
  box_up && fail "the warning box stayed up after SIG$signal"

  # The running scene (the warning goes to standard error, so nothing waits for a click).
  start FLOEPLAY_NONINTERACTIVE=1
  sleep 6
  alive || fail "floeplay /s ended by itself: $(cat "$work/out.txt")"
  kill -s "$signal" "$saver"
  ended_within 10 || fail "SIG$signal did not end the running floeplay /s"
  [ "$status" -eq 0 ] || fail "SIG$signal while the scene ran: exit code $status"
  echo "SIG$signal: exit code 0 with the warning box up and with the scene running"
done
