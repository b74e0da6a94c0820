#!/usr/bin/env bash
# Docks and task bars match a window to its desktop entry by the window's X11
# class: the class that the real program's window gets is the entry's
# StartupWMClass. Runs the program on an X server (under the test harness's run_on_x).
# Usage: window_class.sh path/to/dentaku path/to/entry.desktop
set -euo pipefail

. "$(dirname "$0")/program_windows.sh"

want=$(sed -n 's/^StartupWMClass=//p' "$2")
[ -n "$want" ] || fail "the entry has no StartupWMClass"

"$1" >"$work/log" 2>&1 &
pid=$!
window=$(visible_window Form1) || fail "the window Form1 did not appear"

# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
[ "$class" = "$want" ] || fail "the window's class is \"$class\", the entry's StartupWMClass \"$want\""
echo "1 passed, 0 failed"
