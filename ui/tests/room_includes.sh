#!/usr/bin/env bash
# The window layer's rooms include downwards only: the calculator may include
# the class library and the platform adapters, the class library the platform
# adapters, the platform adapters neither; no room includes the testing room.
# All rooms share one include root, so the compiler alone would not notice a
# header included against the grain.
# Usage: room_includes.sh path/to/ui
set -euo pipefail
cd "$1"

status=0
check() {
  local room=$1 forbidden=$2 found
  found=$(grep -nE "^#include \"($forbidden)/" "$room"/*.h "$room"/*.cpp || true)
  if [ -n "$found" ]; then
    echo "FAIL: $room/ includes against the grain:"
    echo "$found"
    status=1
  fi
}
check platform 'class_library|calculator|testing'
check class_library 'calculator|testing'
check calculator 'testing'
# A header that is in no room (or a room that is not listed above) would
# escape the check.
for header in $(grep -hoE '^#include "[a-z_]+/[a-z0-9_]+\.h"' ./*/*.h ./*/*.cpp ./tests/*.cpp |
                sed -E 's/#include "([^"]+)"/\1/' | sort -u); do
  case "$header" in
    calc/*) ;;
    platform/* | class_library/* | calculator/* | testing/*)
      [ -f "$header" ] || { echo "FAIL: $header is included but does not exist"; status=1; } ;;
    *) echo "FAIL: $header is in no room"; status=1 ;;
  esac
done
exit $status
