#!/usr/bin/env bash
# Runs a command (a shell when none is given) in a throwaway system that a
# script kept with KEEP_THROWAWAY=1, with /proc, /sys, /dev/pts and /dev/shm
# mounted for it alone (in_root).
# Usage: sudo scripts/lib/enter-throwaway.sh ROOT [COMMAND...]
set -euo pipefail
root=$(realpath "$1")
shift
[ -d "$root/usr" ] || { echo "enter-throwaway: $root is no system" >&2; exit 2; }
script_name=enter-throwaway
work=$root/..
step=
done_message="left $root"
KEEP_THROWAWAY=1
. "$(dirname "$0")/throwaway-debian.sh"
[ $# -gt 0 ] || set -- bash
in_root "$@"
