#!/usr/bin/env bash
# Without a display it can reach, the program says so in one line on stderr
# and ends with status 1, before Qt's own abort; given a platform that needs
# no display, it goes on to start on that platform.
# Usage: no_desktop_session.sh path/to/dentaku
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
: >"$work/runtime/not-a-socket"

# An X display number with no server: neither its socket file nor its
# abstract socket exists.
n=900
while [ -e "/tmp/.X11-unix/X$n" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; do
  n=$((n + 1))
done

passed=0
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

# launch ENV... [-- ARGS...]: starts the program in the background in an
# environment of ENV alone, with ARGS; stdout and stderr in $work, its id in
# $pid.
launch() {
  local env=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 "${env[@]}" \
    "$program" "$@" >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
}

# Whether process $pid has ended (a zombie not yet waited for included).
ended() {
  local state
  state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) || true
  [ -z "$state" ] || [ "$state" = Z ]
}

# stops NAME ENV... [-- ARGS...]: the program must stop with the one line.
stops() {
  local name=$1
  shift
  launch "$@"
  status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 1 ]; then
    fail "$name: status $status, not 1"
    cat "$work/err"
  elif [ -s "$work/out" ]; then
    fail "$name: wrote to stdout: $(head -c 200 "$work/out")"
  elif [ "$(wc -l <"$work/err")" -ne 1 ] ||
       ! grep -q '^dentaku: needs a desktop session, .*start it from a desktop, or name the display, as in DISPLAY=:0 dentaku$' "$work/err"; then
    fail "$name: stderr is not the one line:"
    cat "$work/err"
  else
    passed=$((passed + 1))
    echo "ok: $name"
  fi
}

# runs NAME PLUGIN ENV... [-- ARGS...]: with a platform that needs no
# display, start-up goes on into Qt: the program maps that platform's plugin
# (libqPLUGIN.so) and is still running then, without having said the line.
# It is ended there.
runs() {
  local name=$1 plugin=$2 outcome=
  shift 2
  launch "$@"
  local deadline=$((SECONDS + 60))
  until [ -n "$outcome" ]; do
    if grep -q "/libq$plugin[.]so\$" "/proc/$pid/maps" 2>/dev/null && ! ended; then
      outcome=started
    elif ended; then
      outcome=ended
    elif [ "$SECONDS" -gt "$deadline" ]; then
      outcome="not started on $plugin after 60 s"
    else
      sleep 0.05
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$outcome" != started ]; then
    fail "$name: $outcome"
    cat "$work/err"
  elif grep -q 'needs a desktop session' "$work/err"; then
    fail "$name: said it needs a desktop session"
  else
    passed=$((passed + 1))
    echo "ok: $name"
  fi
}

stops "no DISPLAY, no WAYLAND_DISPLAY"
stops "DISPLAY=:$n, no server there" DISPLAY=":$n"
stops "DISPLAY=unix:$n.0" DISPLAY="unix:$n.0"
stops "DISPLAY empty" DISPLAY=
stops "Wayland session without a compositor" XDG_SESSION_TYPE=wayland
stops "WAYLAND_DISPLAY names no socket" WAYLAND_DISPLAY=wayland-none
stops "WAYLAND_DISPLAY names a file that is no socket" WAYLAND_DISPLAY="$work/runtime/not-a-socket"
stops "both unreachable" DISPLAY=":$n" WAYLAND_DISPLAY=wayland-none
stops "QT_QPA_PLATFORM=xcb without a server" QT_QPA_PLATFORM=xcb DISPLAY=":$n"
stops "QT_QPA_PLATFORM=wayland without a compositor" QT_QPA_PLATFORM=wayland
stops "QT_QPA_PLATFORM=wayland;xcb, neither there" "QT_QPA_PLATFORM=wayland;xcb" DISPLAY=":$n"
stops "-platform xcb -display :$n" -- -platform xcb -display ":$n"

runs "QT_QPA_PLATFORM=offscreen" offscreen QT_QPA_PLATFORM=offscreen
runs "QT_QPA_PLATFORM=minimal" minimal QT_QPA_PLATFORM=minimal
runs "QT_QPA_PLATFORM=offscreen:fontengine=freetype" offscreen QT_QPA_PLATFORM=offscreen:fontengine=freetype
runs "-platform offscreen, DISPLAY unreachable" offscreen DISPLAY=":$n" -- -platform offscreen

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
