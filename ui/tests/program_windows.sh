# Sourced by the tests that run the real program on an X server and find its
# windows with xdotool: a work folder with the program's log, removed with the
# program at the end, and its windows found by their exact names. The test
# starts the program with its output to "$work/log" and sets $pid.

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "the program said:" >&2
  cat "$work/log" >&2
  exit 1
}

# The ids of the program's visible windows named exactly $1 (xdotool's own
# search ignores case).
named() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null || true); do
    [ "$(xdotool getwindowname "$id")" = "$1" ] && echo "$id"
  done
  return 0
}

# The id of the visible window named $1, waiting up to thirty seconds.
visible_window() {
  local id
  for _ in $(seq 300); do
    id=$(named "$1" | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no visible window is named $1.
gone() {
  for _ in $(seq 300); do
    [ -z "$(named "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
