#!/usr/bin/env bash
# The window's glyphs are those it drew when it asked for its design font by
# name: glyph_sheet's window and reference runs print the same picture of
# every code page 932 character in the display's, the keys', the notice's and
# the error box's fonts, on the fonts that fontconfig finds (CASE plain), under
# a user's fontconfig settings (CASE settings: no antialiasing, full hinting,
# and the stand-in's face preferred for sans-serif), and with a face installed
# under the design font's name (CASE design). Run on an X server.
# Usage: window_glyphs.sh GLYPH_SHEET plain|settings|design
set -euo pipefail
sheet=$1 case=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A user's configuration on top of the machine's: fontconfig's file for the
# machine, then the lines given, with a cache of its own.
configure() {
  cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$dir/cache</cachedir>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  $1
</fontconfig>
CONF
  export FONTCONFIG_FILE="$dir/fonts.conf"
}

sheets() {
  "$sheet" window >"$dir/window"
  "$sheet" reference >"$dir/reference"
  if ! diff -q "$dir/reference" "$dir/window" >/dev/null; then
    echo "FAIL: glyphs drawn differently (reference < > window):" >&2
    diff "$dir/reference" "$dir/window" | head -40 >&2
    exit 1
  fi
  grep ' drawn in \| drew ' "$dir/window"
  # Something was drawn: most characters are not blank.
  awk '/ drew / && $3 < $5 * 0.9 {bad = 1; print "FAIL: " $0} END {exit bad}' "$dir/window" >&2
}

family_of() { sed -n "s/^$1 drawn in \"\([^\"]*\)\".*/\1/p" "$dir/window"; }

case "$case" in
  plain)
    sheets
    # Qt names a face in the locale's language where the face has a name in it.
    case "$(family_of display)" in
      IPAPGothic | "IPA Pゴシック") ;;
      *) echo "FAIL: the display is not in the stand-in" >&2; exit 1 ;;
    esac
    ;;
  settings)
    "$sheet" window >"$dir/plain"
    configure '<match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
  <alias binding="strong"><family>sans-serif</family><prefer><family>IPAPGothic</family></prefer></alias>'
    sheets
    # The settings reached what is drawn: the display's and the notice's
    # glyphs are not those of the plain configuration.
    for font in display notice; do
      if diff -q <(grep "^$font U+" "$dir/plain") <(grep "^$font U+" "$dir/window") >/dev/null; then
        echo "FAIL: the $font's glyphs ignore the user's fontconfig settings" >&2
        exit 1
      fi
    done
    [ "$(family_of notice)" = IPAPGothic ] || { echo "FAIL: the notice ignores the user's substitution" >&2; exit 1; }
    ;;
  design)
    # A face of the machine's, copied and renamed by fontconfig as it scans it.
    mkdir "$dir/fonts"
    cp "$(fc-match -f '%{file}' 'DejaVu Sans Mono')" "$dir/fonts/design.ttf"
    configure "<dir>$dir/fonts</dir>
  <match target=\"scan\">
    <test name=\"file\" compare=\"eq\"><string>$dir/fonts/design.ttf</string></test>
    <edit name=\"family\" mode=\"assign_replace\"><string>ＭＳ Ｐゴシック</string></edit>
  </match>"
    sheets
    for font in display key; do
      [ "$(family_of $font)" = "ＭＳ Ｐゴシック" ] ||
        { echo "FAIL: the $font is not in the installed design font" >&2; exit 1; }
    done
    ;;
  *) echo "usage: $0 GLYPH_SHEET plain|settings|design" >&2; exit 2 ;;
esac
