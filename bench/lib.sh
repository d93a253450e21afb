# The set-up the bench scripts share; sourced by them, not run.
#
#   bench_work BUILD   a work folder removed at exit ($work), holding an installation folder of BUILD's generated
#                      media ($folder)
#   bench_xvfb SIZE    a fresh Xvfb screen of SIZE (WxH) on a free display, made $DISPLAY; its pid in $xpid, which
#                      the exit stops (as it does a program's pid left in $mpid)

bench_cleanup() {
  [ -n "${mpid:-}" ] && kill -9 "$mpid" 2>/dev/null || true
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null || true
  [ -n "${work:-}" ] && rm -rf "$work"
  return 0
}

bench_work() {
  work=$(mktemp -d)
  xpid=
  mpid=
  trap bench_cleanup EXIT
  folder=$work/install
  "$1/bench/bench_scene" --make-folder "$folder" >/dev/null
}

bench_xvfb() {
  local d=90
  while [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
  Xvfb ":$d" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
  export DISPLAY=:$d
}
