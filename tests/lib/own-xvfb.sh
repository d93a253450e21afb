# Sourced by the scripts that run a program on an X server of their own: skip (exit 77), fail (exit 1) and
# own_xvfb, which starts Xvfb with the given arguments (the screen and its options), waits for its display, sets
# xvfb to its process (the script's cleanup ends it) and exports DISPLAY. The script makes $work first.
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
own_xvfb() {
  Xvfb -displayfd 3 "$@" 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || skip "Xvfb did not start"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}
