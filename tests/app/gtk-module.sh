#!/usr/bin/env bash
# GTK is loaded only when something needs it, under its own Xvfb screen (Mesa's software renderer, so `floeplay /s`
# starts with its no-hardware warning box):
#   - the running scene of `floeplay /s` and a capture map neither floeplay-gtk.so nor any GTK library;
#   - the warning box loads the module beside the program, and with it GTK;
#   - a program with no module beside it still gives the warning, on standard error, and says why there was no box;
#     its settings dialog says it cannot be shown and ends.
# Skips (exit 77) where Xvfb or xdotool is missing.
# Usage: tests/app/gtk-module.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:?usage: gtk-module.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/../lib/own-xvfb.sh"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || skip "no $tool"; done
[ -x "$build/floeplay" ] && [ -x "$build/floeplay-capture" ] && [ -d "$build/media" ] ||
  skip "no $build/floeplay, $build/floeplay-capture or $build/media"
[ -f "$build/floeplay-gtk.so" ] || fail "no $build/floeplay-gtk.so"

work=$(mktemp -d)
xvfb=
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

own_xvfb -screen 0 1280x1024x24
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
unset FLOEPLAY_NONINTERACTIVE

gtk_libraries='floeplay-gtk\.so|libgtk-3|libgdk-3|libpango|libcairo|libatk|libgdk_pixbuf|libharfbuzz'
# Ends the program the way a session does (SIGTERM, which the saver answers by closing its windows), so the next
# one starts on a server that has seen the last one close; SIGKILL only if it is still there after 10 s.
stop() {
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}
xvfb_state() { kill -0 "$xvfb" 2>/dev/null && echo "Xvfb running" || echo "Xvfb gone"; }
mapped() { grep -E "$gtk_libraries" "/proc/$pid/maps" | awk '{print $6}' | sort -u; }
box_up() { xdotool search --onlyvisible --name '^Floeplay Screensaver$' >/dev/null 2>&1; }
wait_for_box() {
  for _ in $(seq 600); do box_up && return 0; kill -0 "$pid" 2>/dev/null || return 1; sleep 0.05; done
  return 1
}

# no_gtk_after WHAT SECONDS: the program the caller started as $pid still runs after SECONDS and maps no GTK
# library; then it is stopped.
no_gtk_after() {
  sleep "$2"
  kill -0 "$pid" 2>/dev/null || fail "$1 ended early: $(cat "$work/out.txt")"
  libs=$(mapped)
  [ -z "$libs" ] || fail "the running $1 maps $libs"
  stop
  echo "$1: no GTK library mapped while it runs"
}

# The running scene: its warning goes to standard error.
(cd "$build/media" && exec env FLOEPLAY_NONINTERACTIVE=1 "$build/floeplay" /s >"$work/out.txt" 2>&1) &
pid=$!
no_gtk_after "floeplay /s" 4

"$build/floeplay-capture" --folder "$build/media" --seconds 3000 --fps 60 --size 320x240 >"$work/out.txt" 2>&1 &
pid=$!
no_gtk_after floeplay-capture 3

# The warning box, from the module beside the program.
(cd "$build/media" && exec "$build/floeplay" /s >"$work/out.txt" 2>&1) &
pid=$!
wait_for_box || fail "no warning box came up ($(xvfb_state)): $(cat "$work/out.txt")"
libs=$(mapped)
grep -qx "$build/floeplay-gtk.so" <<<"$libs" || fail "the box is up but $build/floeplay-gtk.so is not mapped: $libs"
grep -q libgtk-3 <<<"$libs" || fail "the box is up without libgtk-3 mapped: $libs"
stop
echo "the warning box: floeplay-gtk.so and GTK loaded for it"

# No module beside the program (and none installed from its folder): the warning on standard error.
mkdir -p "$work/bin"
cp "$build/floeplay" "$work/bin/"
(cd "$build/media" && exec "$work/bin/floeplay" /s >"$work/out.txt" 2>&1) &
pid=$!
for _ in $(seq 600); do grep -q "hardware-accelerated" "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
grep -q "hardware-accelerated" "$work/out.txt" || fail "the warning was lost without the module: $(cat "$work/out.txt")"
grep -q "no message box: floeplay-gtk.so is not installed beside $work/bin/floeplay" "$work/out.txt" ||
  fail "no word of the missing module: $(cat "$work/out.txt")"
libs=$(mapped)
[ -z "$libs" ] || fail "without the module the program maps $libs"
stop
echo "without the module: the warning on standard error"

(cd "$build/media" && exec timeout 20 "$work/bin/floeplay" /c >"$work/out.txt" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "floeplay /c without the module: exit code $status: $(cat "$work/out.txt")"
grep -q "cannot show the settings dialog: floeplay-gtk.so is not installed" "$work/out.txt" ||
  fail "floeplay /c without the module did not say why: $(cat "$work/out.txt")"
echo "without the module: the settings dialog says it cannot be shown"
