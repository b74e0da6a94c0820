#!/usr/bin/env bash
# A copy of the calculator named SAMPLE.PROG.EXE captions its notice and its
# error box "Sample", while its window stays "Form1". Runs the real program
# on an X server (under the test harness's run_on_x) and works it with
# xdotool's keystrokes.
# Usage: renamed_binary_title.sh path/to/dentaku
set -euo pipefail

. "$(dirname "$0")/program_windows.sh"

cp "$1" "$work/SAMPLE.PROG.EXE"
"$work/SAMPLE.PROG.EXE" >"$work/log" 2>&1 &
pid=$!

main=$(visible_window Form1) || fail "the window Form1 did not appear"
xdotool windowfocus --sync "$main"
sleep 0.3

# 0 ÷ 0, then "+": the zero divisor's notice. Tab walks from the display to
# "+", "=", "×", "-" and "÷"; Enter presses the focused key.
xdotool type --delay 20 0
xdotool key --delay 20 Tab Tab Tab Tab Tab Return
xdotool type --delay 20 0
xdotool key --delay 20 Tab Return
visible_window Sample >/dev/null || fail "no notice captioned Sample"
[ "$(xdotool getwindowname "$main")" = Form1 ] || fail "the window's caption changed"
xdotool key Return
gone Sample || fail "the notice did not close"

# "+" gave the focus back to the display; abc there, then "+": an error box.
sleep 0.3
xdotool type --delay 20 abc
xdotool key --delay 20 Tab Return
visible_window Sample >/dev/null || fail "no error box captioned Sample"
xdotool key Return
gone Sample || fail "the error box did not close"
[ "$(xdotool getwindowname "$main")" = Form1 ] || fail "the window's caption changed"
echo "1 passed, 0 failed"
