# Sourced by the start-up scripts: use_font_set SET makes the programs they
# start see the font set SET. "machine" is the fonts installed here, as they
# are; "desktop" adds a Debian desktop's fonts with Japanese support
# (scripts/desktop-fonts, made in build-fonts/ on first use); any other SET
# is the path of a fontconfig configuration file of one's own.
use_font_set() {
  case "$1" in
    machine) unset FONTCONFIG_FILE ;;
    desktop) FONTCONFIG_FILE=$(scripts/desktop-fonts build-fonts); export FONTCONFIG_FILE ;;
    *)
      [ -f "$1" ] || { echo "no font set '$1': machine, desktop or a fontconfig file" >&2; exit 2; }
      FONTCONFIG_FILE=$(realpath "$1"); export FONTCONFIG_FILE ;;
  esac
}
