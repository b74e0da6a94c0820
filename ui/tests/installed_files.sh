#!/usr/bin/env bash
# `cmake --install` puts the programs, their manual pages, the desktop entry,
# the icon, the AppStream metadata and the program's catalogues where a desktop,
# a software centre and the program find them; the entry names the installed
# program and icon, both files pass their validators, and the metadata and the
# entry describe the same program.
# Usage: installed_files.sh build-directory
set -euo pipefail

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$1" --prefix "$prefix" >/dev/null

id=io.github.dentaku.Dentaku
entry=$prefix/share/applications/$id.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/$id.svg
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -x "$prefix/bin/dentaku" ] || fail "bin/dentaku missing"
[ -x "$prefix/bin/dentaku-replay" ] || fail "bin/dentaku-replay missing"
[ -f "$entry" ] || fail "desktop entry missing"
[ -f "$icon" ] || fail "icon missing"
[ -f "$metainfo" ] || fail "AppStream metadata missing"
for page in dentaku dentaku-replay; do
  [ -f "$prefix/share/man/man1/$page.1" ] || fail "manual page $page.1 missing"
done
[ -f "$prefix/share/dentaku/translations/dentaku_ja.qm" ] || fail "Japanese catalogue missing"
grep -qx 'Exec=dentaku' "$entry" || fail "the entry does not start dentaku"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon"
grep -qx 'Categories=Qt;Utility;Calculator;' "$entry" || fail "categories"
grep -q '<svg' "$icon" || fail "the icon is no SVG"
# Found by a search in either language.
grep -q '^Keywords=.*calculator;' "$entry" || fail "no English keyword calculator"
grep -q '^Keywords\[ja\]=.*電卓;' "$entry" || fail "no Japanese keyword 電卓"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the entry"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not the entry's"

desktop-file-validate "$entry" || fail "desktop-file-validate"
# Errors and warnings fail; pedantic notes (an id with capitals) do not.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
echo "1 passed, 0 failed"
