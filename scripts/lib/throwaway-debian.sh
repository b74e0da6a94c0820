# A throwaway Debian 12 for the package's checks, shared by
# scripts/test-package and scripts/test-nocheck-build: made with debootstrap
# from the mirror that this machine's apt uses, with /proc, /sys, /dev/pts and
# /dev/shm mounted in it. On exit, whatever was started in it is killed and
# everything mounted is unmounted before $work is deleted.
#
# The sourcing script sets script_name, work (a folder of its own, deleted at
# the end), root (under work), done_message and the functions begin and die,
# and runs as root; then it calls throwaway_bookworm VARIANT.
mounts=()

# The first URI that this machine's apt takes bookworm from, in the one-line
# format (sources.list, *.list) or in deb822 (*.sources).
bookworm_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" {
           i = 2
           if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           if ($(i + 1) == "bookworm") { print $i; exit }
         }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = "" }
         {
           types = uris = suites = enabled = ""
           n = split($0, lines, "\n")
           for (k = 1; k <= n; k++) {
             if (lines[k] ~ /^#/) continue
             if (lines[k] ~ /^Types:/) types = lines[k]
             if (lines[k] ~ /^URIs:/) uris = lines[k]
             if (lines[k] ~ /^Suites:/) suites = lines[k] " "
             if (lines[k] ~ /^Enabled:/) enabled = lines[k]
           }
           if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ /[ \t]bookworm[ \t]/ && enabled !~ /no/) {
             sub(/^URIs:[ \t]*/, "", uris)
             split(uris, u, /[ \t]+/)
             print u[1]
             exit
           }
         }' "$f"
  done
}


# Processes still running inside the throwaway system: the ones this script
# started there.
processes_inside() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

still_mounted() {
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/mounts
}

cleanup() {
  local rc=$? pid i
  trap - EXIT INT TERM
  for pid in $(processes_inside); do kill -KILL "$pid" 2>/dev/null || true; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    for _ in 1 2 3 4 5; do
      umount "${mounts[i]}" 2>/dev/null && break
      sleep 1
    done
  done
  if [ -n "$(still_mounted)" ]; then
    echo "$script_name: still mounted, $work left in place:" >&2
    still_mounted >&2
    exit 1
  fi
  [ -d "$work" ] && rm -rf --one-file-system "$work"
  if [ $rc -eq 0 ]; then
    echo "$script_name: $done_message in ${SECONDS}s"
  else
    echo "$script_name: failed: $step" >&2
  fi
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_inside() {  # mount_inside TYPE SOURCE POINT OPTIONS
  mkdir -p "$root/$3"
  mount -t "$1" -o "$4" "$2" "$root/$3"
  mounts+=("$root/$3")
}

# throwaway_bookworm VARIANT: debootstrap --variant=VARIANT bookworm into
# $root and mount what programs need in it.
throwaway_bookworm() {
  local variant=$1
  begin "finding the Debian mirror in /etc/apt/sources.list*"
  mirror=$(bookworm_mirror | head -n 1)
  [ -n "$mirror" ] || die "this machine's apt takes bookworm from no mirror"
  echo "$mirror"

  [ -z "$(still_mounted)" ] || die "something is still mounted under $root: unmount it first"
  rm -rf --one-file-system "$work"
  mkdir -p "$root"

  begin "debootstrap --variant=$variant bookworm (log in $(basename "$work")/debootstrap.log)"
  if ! debootstrap --variant="$variant" bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    false
  fi

  begin "mounting /proc, /sys, /dev/pts and /dev/shm in it"
  mount_inside proc proc proc nosuid,nodev,noexec
  mount_inside sysfs sysfs sys ro,nosuid,nodev,noexec
  mount_inside devpts devpts dev/pts newinstance,ptmxmode=0666,mode=0620
  mount_inside tmpfs tmpfs dev/shm nosuid,nodev,mode=1777
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
