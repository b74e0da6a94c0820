#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon where a
# desktop finds them, and the entry names the installed program and icon.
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
[ -x "$prefix/bin/dentaku" ] || fail "bin/dentaku missing"
[ -x "$prefix/bin/dentaku-replay" ] || fail "bin/dentaku-replay missing"
[ -f "$entry" ] || fail "desktop entry missing"
[ -f "$icon" ] || fail "icon missing"
grep -qx 'Exec=dentaku' "$entry" || fail "the entry does not start dentaku"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon"
grep -qx 'Categories=Qt;Utility;Calculator;' "$entry" || fail "categories"
grep -q '<svg' "$icon" || fail "the icon is no SVG"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate"
fi
echo "1 passed, 0 failed"
