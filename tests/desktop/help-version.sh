#!/usr/bin/env bash
# Every program answers --help (a usage on standard output, exit 0) and --version ("<program> <version>" with the
# project's version), and the screensaver switches keep their meaning beside them.
# Usage: tests/desktop/help-version.sh BUILD_DIR VERSION
set -uo pipefail
build=$(cd "${1:?usage: help-version.sh BUILD_DIR VERSION}" && pwd)
version=${2:?usage: help-version.sh BUILD_DIR VERSION}
fail() { echo "FAIL: $*"; exit 1; }
export FLOEPLAY_NONINTERACTIVE=1 SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for program in floeplay floeplay-xscreensaver floeplay-tool floeplay-capture floeplay-mediagen; do
  exe=$build/$program
  [ -x "$exe" ] || fail "no $exe"
  for flag in --help -h; do
    # -h is CLI11's own in the tools, ours in the others.
    (cd "$work" && timeout 20 "$exe" "$flag" >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" -eq 0 ] || fail "$program $flag: exit $status: $(cat "$work/err")"
    grep -qi "usage" "$work/out" || fail "$program $flag printed no usage: $(head -3 "$work/out")"
    [ -s "$work/err" ] && fail "$program $flag wrote to standard error: $(cat "$work/err")"
  done
  got=$(cd "$work" && timeout 20 "$exe" --version 2>&1)
  [ "$got" = "$program $version" ] || fail "$program --version: '$got', want '$program $version'"
done

# The help names every switch; nothing of it is stored or started (no options file appears).
help=$("$build/floeplay" --help)
for switch in /s /c /p /l /a; do grep -q -- "$switch" <<<"$help" || fail "floeplay --help does not name $switch"; done
# The switches that end at once still do, with nothing on standard output.
for args in "/p 1234" "/l" "/a" "/x" "-Help" "--hello"; do
  out=$(cd "$work" && timeout 20 "$build/floeplay" $args 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "floeplay $args: exit $status"
  [ -z "$out" ] || fail "floeplay $args printed '$out'"
done
# An unknown hack option is refused with the short usage on standard error.
timeout 20 "$build/floeplay-xscreensaver" --bogus >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "floeplay-xscreensaver --bogus did not exit 1"
grep -q "unknown option '--bogus'" "$work/err" || fail "floeplay-xscreensaver --bogus: $(cat "$work/err")"
echo "every program answers --help and --version ($version)"
