#!/usr/bin/env bash
# The entries the screensaver hosts read: the desktop entry passes desktop-file-validate and names the hack by its
# full path in the hack folder, shown only where MATE and XFCE read it; the xscreensaver panel's name is its file
# name and its description ends with the credit line the other hacks carry. Skips (77) without
# desktop-file-validate.
# Usage: tests/desktop/desktop-entry.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=${1:?usage: desktop-entry.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: desktop-entry.sh SOURCE_DIR BUILD_DIR}
fail() { echo "FAIL: $*"; exit 1; }
entry=$build/data/floeplay.desktop
xml=$src/data/floeplay.xml
[ -f "$entry" ] || fail "no $entry"

# The panel: <screensaver name="floeplay" ...> in floeplay.xml, the hack's own name.
name=$(sed -n 's/.*<screensaver name="\([^"]*\)".*/\1/p' "$xml")
[ "$name" = "$(basename "$xml" .xml)" ] || fail "the panel is named '$name' in $(basename "$xml")"
credit=$(sed -n '/<_description>/,/<\/_description>/p' "$xml" | grep -v '_description>' | sed '/^[[:space:]]*$/d' |
  tail -n 1)
[[ $credit =~ ^Written\ by\ .+\;\ [0-9]{4}\.$ ]] || fail "the description ends with '$credit', not the credit line"
if command -v xmllint >/dev/null; then xmllint --noout "$xml" || fail "$xml is not well-formed"; fi

# The entry: the hack by its full path, for the hosts that read it.
value() { sed -n "s/^$1=//p" "$entry"; }
exec_line=$(value Exec)
try=$(value TryExec)
[[ $try == /*/xscreensaver/floeplay ]] || fail "TryExec=$try is not the hack's full path"
[ "$exec_line" = "$try --root" ] || fail "Exec=$exec_line"
[ "$(value OnlyShowIn)" = "MATE;XFCE;" ] || fail "OnlyShowIn=$(value OnlyShowIn)"
[ "$(value Categories)" = "Screensaver;" ] || fail "Categories=$(value Categories)"
grep -q '^NoDisplay' "$entry" && fail "the entry hides itself with NoDisplay"

command -v desktop-file-validate >/dev/null || { echo "skipped: no desktop-file-validate"; exit 77; }
# Errors and warnings; the one hint left is every screensaver entry's (Screensaver is no main category, which
# is what keeps the entry out of the application menus).
out=$(desktop-file-validate --no-hints "$entry" 2>&1)
[ -z "$out" ] || fail "desktop-file-validate: $out"
echo "floeplay.desktop validates; the hack is $try; the panel is $name.xml with its credit line"
