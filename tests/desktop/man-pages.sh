#!/usr/bin/env bash
# The manual pages: each renders without a warning and carries the project's version; floeplay-tool(1) and the
# README list every command the tool has (its --help, one level of subcommands down); floeplay(6) gives each exit
# code; every program's options named in its --help appear in its page. Skips (77) without groff.
# Usage: tests/desktop/man-pages.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
src=${1:?usage: man-pages.sh SOURCE_DIR BUILD_DIR VERSION}
build=${2:?usage: man-pages.sh SOURCE_DIR BUILD_DIR VERSION}
version=${3:?usage: man-pages.sh SOURCE_DIR BUILD_DIR VERSION}
fail() { echo "FAIL: $*"; exit 1; }
command -v groff >/dev/null || { echo "skipped: no groff"; exit 77; }

# Plain text of a page, hyphens and all, for searching.
text() { groff -man -Tutf8 -P-cbou -rLL=400n -rHY=0 -ww "$1" 2>/dev/null | sed 's/‐/-/g; s/−/-/g'; }

for page in floeplay.6 floeplay-xscreensaver.6 floeplay-tool.1 floeplay-capture.1; do
  file=$src/man/$page
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  grep -q "^\.TH .*\"Floeplay $version\"" "$file" || fail "$page does not carry the version $version"
done

# Every command of floeplay-tool: "group sub" for groups, the name alone for the others.
subcommands() { "$build/floeplay-tool" "$@" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'; }
tool_page=$(text "$src/man/floeplay-tool.1")
readme=$(cat "$src/README.md")
count=0
for group in $(subcommands); do
  subs=$(subcommands "$group")
  commands=$group
  [ -n "$subs" ] && commands=$(for s in $subs; do echo "$group $s"; done)
  while read -r command; do
    count=$((count + 1))
    grep -q -- "$command" <<<"$tool_page" || fail "floeplay-tool(1) does not list '$command'"
    grep -q -- "\`$command" <<<"$readme" || fail "the README does not list '$command'"
  done <<<"$commands"
done
[ "$count" -ge 9 ] || fail "only $count commands found in floeplay-tool --help"

# Exit codes of floeplay: 0 and 1, each with its cases.
page=$(text "$src/man/floeplay.6" | sed -n '/^EXIT STATUS/,/^SEE ALSO/p')
for want in "^ *0 +Every normal end" "^ *1 +The screensaver could not start" "SIGTERM" "could not start" "media file"; do
  grep -Eq "$want" <<<"$page" || fail "floeplay(6) EXIT STATUS lacks '$want': $page"
done

# The long options each program's help names are in its page.
check_options() {
  local program=$1 page=$2
  local rendered
  rendered=$(text "$src/man/$page")
  for option in $("$build/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -q -- "$option" <<<"$rendered" || fail "$page does not describe $option"
  done
}
check_options floeplay floeplay.6
check_options floeplay-xscreensaver floeplay-xscreensaver.6
check_options floeplay-tool floeplay-tool.1
echo "the manual pages render cleanly at version $version; floeplay-tool(1) and the README list all $count commands"
