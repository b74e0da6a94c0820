#!/usr/bin/env bash
# Without a display it can reach, the program says so in one line on stderr
# and ends with status 1, before Qt's own abort; given a platform that needs
# no display, it goes on to start on that platform.
# Usage: no_desktop_session.sh path/to/dentaku
set -euo pipefail
program=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
: >"$work/runtime/not-a-socket"

# The X display number the test uses is held for it by a process of its own
# (stand_in_display.py hold), which stands in for a server there when told.
mkfifo "$work/holder.in"
python3 "$here/stand_in_display.py" hold <"$work/holder.in" >"$work/holder.out" &
holder=$!
exec 3>"$work/holder.in"
trap 'kill "$holder" 2>/dev/null || true; rm -rf "$work"' EXIT

# Waits until the holder has said line $1.
holder_says() {
  local deadline=$((SECONDS + 60))
  until grep -q "$1" "$work/holder.out"; do
    if ! kill -0 "$holder" 2>/dev/null; then echo "the display's holder ended" >&2; exit 1; fi
    [ "$SECONDS" -le "$deadline" ] || { echo "the display's holder did not say $1 within 60 s" >&2; exit 1; }
    sleep 0.05
  done
}
holder_says '^[0-9]* '
read -r n tcp_held <"$work/holder.out"
port=$((6000 + n))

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

# Whether process $1 (else $pid) has ended, a zombie not yet waited for
# included.
ended() {
  local state
  state=$(awk '{ print $3 }' "/proc/${1:-$pid}/stat" 2>/dev/null) || true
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

# stand_in KIND WHERE: a server like the holder's stand-in, on a Unix
# socket (WHERE a path, or @name for an abstract one) or on TCP port WHERE
# of 127.0.0.1; listening when this returns, its id in $stand_in. Fails
# when it cannot listen there.
stand_in() {
  # Emptied here, not by the redirection in the background: a line left by
  # the last stand-in must not pass for this one's.
  : >"$work/stand-in"
  python3 "$here/stand_in_display.py" serve "$1" "$2" >>"$work/stand-in" &
  stand_in=$!
  local deadline=$((SECONDS + 60))
  until grep -qx listening "$work/stand-in"; do
    if ended "$stand_in"; then
      wait "$stand_in" 2>/dev/null || true
      return 1
    fi
    [ "$SECONDS" -le "$deadline" ] || { echo "the stand-in server on $2 is not listening after 60 s" >&2; exit 1; }
    sleep 0.05
  done
}

# passes NAME ENV... [-- ARGS...]: a display is there (a stand-in that hangs
# up), so the program leaves it to Qt, which fails on it and says so in its
# own words.
passes() {
  local name=$1 deadline=$((SECONDS + 60)) finished=yes
  shift
  launch "$@"
  until ended || [ "$SECONDS" -gt "$deadline" ]; do sleep 0.05; done
  ended || { finished=no; kill "$pid" 2>/dev/null || true; }
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if grep -q 'needs a desktop session' "$work/err"; then
    fail "$name: said it needs a desktop session"
  elif [ "$finished" = no ]; then
    fail "$name: still running after 60 s on a display that hangs up"
  elif [ ! -s "$work/err" ]; then
    fail "$name: ended with status $status without a word from Qt"
  else
    passed=$((passed + 1))
    echo "ok: $name"
  fi
}

end_stand_in() {
  kill "$stand_in" && wait "$stand_in" 2>/dev/null || true
}

# Without a socket, xcb tries TCP at "localhost": where that name does not
# resolve (a system without /etc/hosts) or there is no loopback (a build
# without network), xcb cannot get there either.
if [ "$tcp_held" = tcp ]; then
  echo "listen tcp" >&3
  holder_says '^listening tcp'
  if python3 -c 'import socket, sys; socket.create_connection(("localhost", int(sys.argv[1]))).close()' \
       "$port" 2>/dev/null; then
    passes "DISPLAY=:$n, no socket, TCP port $port there" DISPLAY=":$n"
  else
    stops "DISPLAY=:$n, no socket, TCP port $port there, not as localhost" DISPLAY=":$n"
  fi
else
  stops "DISPLAY=:$n, no socket, no loopback for TCP port $port" DISPLAY=":$n"
fi
echo "listen unix" >&3
holder_says '^listening unix'
passes "DISPLAY=:$n, its abstract socket there" DISPLAY=":$n"
stand_in unix "$work/runtime/wayland-stand-in" || { echo "no socket for the stand-in compositor" >&2; exit 1; }
passes "WAYLAND_DISPLAY there, QT_QPA_PLATFORM=wayland" WAYLAND_DISPLAY=wayland-stand-in QT_QPA_PLATFORM=wayland
end_stand_in

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
