#!/usr/bin/env bash
# The rooms include downwards only. The window layer: the calculator may
# include the class library and the platform adapters, the class library the
# platform adapters, the platform adapters neither; no room includes the
# window's tests or what they share (tests/support/), nor the user's input
# that the tests and the replay tool send (input/), which includes no room. Below it, calc/: the
# engine may include the run-time routines, the run-time routines nothing of
# ours; neither includes anything of ui/. The class library and the platform
# adapters know the run-time routines of calc/ only, not its engine.
# Rooms share an include root, so the compiler alone would not notice a header
# included against the grain.
# Usage: room_includes.sh path/to/source-root
set -euo pipefail
cd "$1"

status=0
# The quoted includes of a room's headers and sources.
includes() {
  grep -nE '^#include "' "$1"/*.h "$1"/*.cpp || true
}
# Fails the check with `what` a room did, where `found` names the lines.
report() {
  local room=$1 what=$2 found=$3
  [ -z "$found" ] && return
  echo "FAIL: $room/ $what:"
  echo "$found"
  status=1
}
# A room that must not include from the rooms `forbidden` names.
check() {
  report "$1" "includes against the grain" \
    "$(includes "$1" | grep -E "#include \"($2)/" || true)"
}
# A room that may include from the rooms `allowed` names and nothing else,
# not even a header beside it by its bare name.
check_only() {
  report "$1" "includes from outside its rooms below" \
    "$(includes "$1" | grep -vE "#include \"($2)/" || true)"
}
check ui/platform 'class_library|calculator|tests|input|calc/engine'
check ui/class_library 'calculator|tests|input|calc/engine'
check ui/calculator 'tests|input'
check ui/input 'platform|class_library|calculator|tests|calc'
check_only calc/runtime 'calc/runtime'
check_only calc/engine 'calc/engine|calc/runtime'
# A header that is in no room (or a room that is not listed above) would
# escape the check.
for header in $(grep -hoE '^#include "[a-z_]+(/[a-z0-9_]+)+\.h"' ui/*/*.h ui/*/*.cpp ui/tests/*.cpp ui/tests/support/*.h ui/tests/support/*.cpp \
                  calc/*/*.h calc/*/*.cpp calc/tests/*.cpp |
                sed -E 's/#include "([^"]+)"/\1/' | sort -u); do
  case "$header" in
    calc/runtime/* | calc/engine/*)
      [ -f "$header" ] || { echo "FAIL: $header is included but does not exist"; status=1; } ;;
    platform/* | class_library/* | calculator/* | input/* | tests/support/*)
      [ -f "ui/$header" ] || { echo "FAIL: $header is included but does not exist"; status=1; } ;;
    *) echo "FAIL: $header is in no room"; status=1 ;;
  esac
done
exit $status
