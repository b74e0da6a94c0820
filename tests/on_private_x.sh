#!/usr/bin/env bash
# Runs COMMAND on a private Xvfb with a private session bus, and stops both
# after it. Xvfb takes a free display or ends (and another is tried), so that
# runs started together, by this test suite or by anyone else on the machine,
# never share a display (xvfb-run -a can pick the same one twice).
# Usage: on_private_x.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# -noreset: an X server that resets when its last client leaves drops the
# clients it has accepted but not yet set up, and the tests' polling clients
# leave all the time; such a program would print "could not connect to display".
# A display number of our own, at random and far from the low ones: an Xvfb
# that takes the number another is just giving up can lose its socket to the
# other's clean-up. A number in use makes Xvfb end at once; then another is
# tried.
for _ in $(seq 10); do
  number=$((100 + RANDOM % 29900))
  : >"$dir/display"
  Xvfb ":$number" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do
    grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] ||
  { echo "on_private_x.sh: Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$dir/display")
unset WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY

status=0
dbus-run-session --config-file="$here/session-bus.conf" -- "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "on_private_x.sh: the command failed (exit status $status) on $DISPLAY;" \
    "Xvfb $(kill -0 "$xvfb" 2>/dev/null && echo "still runs" || echo "has ended"). Its log:" >&2
  cat "$dir/xvfb.log" >&2
  ls -la /tmp/.X11-unix/ "/tmp/.X${DISPLAY#:}-lock" >&2 2>&1 || true
fi
exit "$status"
