#!/usr/bin/env bash
# Docks and task bars match a window to its desktop entry by the window's X11
# class: the class that the real program's window gets is the entry's
# StartupWMClass. Runs the program on an X server (under tests/on_private_x.sh).
# Usage: window_class.sh path/to/dentaku path/to/entry.desktop
set -euo pipefail

log=$(mktemp)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$log" >&2
  exit 1
}

want=$(sed -n 's/^StartupWMClass=//p' "$2")
[ -n "$want" ] || fail "the entry has no StartupWMClass"

"$1" >"$log" 2>&1 &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Form1$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the window Form1 did not appear"

# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
[ "$class" = "$want" ] || fail "the window's class is \"$class\", the entry's StartupWMClass \"$want\""
echo "1 passed, 0 failed"
