#!/usr/bin/env bash
# The README's lines for the Wayland idle daemons, held to swayidle's manual and run as the daemons run them:
# the swayidle line is a list of the events the manual's EVENTS section names, each with its arguments; each
# daemon's timeout command (through sh -c, as both run them) returns at once, so swayidle -w is not held and a
# locker's timeout after it still fires, with the show running; the resume command ends that show. A stand-in
# "floeplay" records its switch and waits. Skips (77) without python3 or swayidle's manual.
# Usage: tests/desktop/idle-lines.sh SOURCE_DIR
set -uo pipefail
src=$(cd "${1:?usage: idle-lines.sh SOURCE_DIR}" && pwd)
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
command -v python3 >/dev/null || skip "no python3"
manual=$(MANWIDTH=200 man swayidle 2>/dev/null | col -b)
[ -n "$manual" ] || skip "no swayidle manual (apt-get install swayidle)"

work=$(mktemp -d)
trap 'for p in $(cat "$work/started" 2>/dev/null); do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
printf '%s\n' "$manual" >"$work/manual"

# The README's swayidle and hypridle commands, one per line: "timeout", "resume" and the others as the daemon
# reads them.
python3 - "$src/README.md" "$work" <<'PY' || exit 1
import re, shlex, sys
readme, work = sys.argv[1], sys.argv[2]
text = open(readme).read()
blocks = re.findall(r"```\n(.*?)```", text, re.S)
sway = [b for b in blocks if b.lstrip().startswith("swayidle")]
hypr = [b for b in blocks if "listener {" in b]
if len(sway) != 1 or len(hypr) != 1:
    sys.exit("FAIL: the README has %d swayidle and %d hypridle blocks, want one each" % (len(sway), len(hypr)))
manual = open(work + "/manual").read()
events_text = manual.split("EVENTS", 1)[1].split("SIGNALS", 1)[0]
# "timeout <timeout> <timeout command> [resume <resume command>]", "before-sleep <command>", ...
grammar = {}
for line in events_text.splitlines():
    m = re.match(r"^\s{3,8}([a-z-]+)((?:\s+<[^>]+>)*)(\s+\[resume <resume command>\])?\s*$", line)
    if m:
        grammar[m.group(1)] = (len(re.findall(r"<[^>]+>", m.group(2))), bool(m.group(3)))
for want in ("timeout", "before-sleep"):
    if want not in grammar:
        sys.exit("FAIL: swayidle's manual has no event %r (found %s)" % (want, sorted(grammar)))
args = shlex.split(sway[0].replace("\\\n", " "))
if args[0] != "swayidle":
    sys.exit("FAIL: the line does not start with swayidle")
i = 1
while i < len(args) and args[i].startswith("-"):
    if args[i] not in ("-w", "-d"):
        sys.exit("FAIL: swayidle option %s is not one the line needs" % args[i])
    i += 1
out = open(work + "/sway", "w")
while i < len(args):
    event = args[i]
    if event not in grammar:
        sys.exit("FAIL: %r is no event of swayidle's manual" % event)
    count, resume = grammar[event]
    values = args[i + 1:i + 1 + count]
    if len(values) != count:
        sys.exit("FAIL: %s needs %d arguments" % (event, count))
    if event == "timeout" and not values[0].isdigit():
        sys.exit("FAIL: timeout %r is not a number of seconds" % values[0])
    out.write("%s\t%s\n" % (event, values[-1]))
    i += 1 + count
    if resume and i < len(args) and args[i] == "resume":
        if i + 1 >= len(args):
            sys.exit("FAIL: resume without a command")
        out.write("resume\t%s\n" % args[i + 1])
        i += 2
out.close()
# hypridle: the first listener's on-timeout and on-resume ("#" would start a comment there).
listener = re.search(r"listener \{(.*?)\}", hypr[0], re.S).group(1)
h = open(work + "/hypr", "w")
for key in ("on-timeout", "on-resume"):
    m = re.search(r"^\s*%s\s*=\s*(.*)$" % key, listener, re.M)
    if not m or "#" in m.group(1):
        sys.exit("FAIL: hypridle's listener has no usable %s" % key)
    h.write("%s\t%s\n" % (key, m.group(1).strip()))
PY

# The stand-in: records its switch, then waits to be ended.
mkdir -p "$work/bin"
cat >"$work/bin/floeplay" <<'SH'
#!/bin/sh
echo "$*" >"$FAKE_LOG"
exec sleep 60
SH
chmod +x "$work/bin/floeplay"

# Runs one daemon's timeout and resume commands as the daemon would.
check() {
  local daemon=$1 timeout_cmd=$2 resume_cmd=$3
  export XDG_RUNTIME_DIR=$work/run-$daemon FAKE_LOG=$work/log-$daemon PATH=$work/bin:$PATH
  mkdir -p "$XDG_RUNTIME_DIR"
  local start end
  start=$(date +%s%N)
  timeout 5 sh -c "$timeout_cmd" </dev/null >/dev/null 2>&1 || fail "$daemon's timeout command failed or blocked"
  end=$(date +%s%N)
  [ $(((end - start) / 1000000)) -lt 2000 ] || fail "$daemon's timeout command took $(((end - start) / 1000000)) ms"
  local pid
  pid=$(cat "$XDG_RUNTIME_DIR/floeplay.pid" 2>/dev/null) || fail "$daemon's timeout command wrote no pid file"
  echo "$pid" >>"$work/started"
  for _ in $(seq 50); do [ -s "$FAKE_LOG" ] && break; sleep 0.05; done
  [ "$(cat "$FAKE_LOG" 2>/dev/null)" = "/s" ] || fail "$daemon started floeplay with '$(cat "$FAKE_LOG" 2>/dev/null)'"
  kill -0 "$pid" 2>/dev/null || fail "$daemon's pid file names no running show"
  sh -c "$resume_cmd" </dev/null >/dev/null 2>&1
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && fail "$daemon's resume command left the show running"
  # Again after the show has ended by itself: nothing fails.
  sh -c "$resume_cmd" </dev/null >/dev/null 2>&1 || fail "$daemon's resume command fails once the show has ended"
}
sway_timeout=$(awk -F'\t' '$1 == "timeout" {print $2; exit}' "$work/sway")
sway_resume=$(awk -F'\t' '$1 == "resume" {print $2; exit}' "$work/sway")
[ -n "$sway_resume" ] || fail "the swayidle line's first timeout has no resume"
grep -c '^timeout' "$work/sway" | grep -q '^[2-9]' || fail "the swayidle line has no locker timeout after the show"
check swayidle "$sway_timeout" "$sway_resume"
check hypridle "$(awk -F'\t' '$1 == "on-timeout" {print $2}' "$work/hypr")" \
  "$(awk -F'\t' '$1 == "on-resume" {print $2}' "$work/hypr")"
echo "the README's swayidle and hypridle lines start the show in the background and end it on resume"
