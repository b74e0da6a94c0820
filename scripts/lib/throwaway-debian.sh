# A throwaway Debian system, shared by scripts/test-bare, scripts/test-package,
# scripts/package, scripts/test-gnome and scripts/test-nocheck-build: made
# with mmdebstrap of one release (bookworm, trixie or forky) from the Debian
# mirror that this machine's apt uses. Each command run in it (in_root), or
# beside it (with_system: autopkgtest's chroot runner), has mount and process
# namespaces of its own, with /proc, /sys, /dev/pts and /dev/shm mounted in
# the system for it alone: once it ends, killed or not, nothing it mounted or
# started is left, and $work is deleted on exit; a system that could not be
# made is deleted too. With KEEP_THROWAWAY=1 in the environment $work is left
# for a look after a failure (scripts/lib/enter-throwaway.sh enters it).
#
# The sourcing script sets script_name, work (a folder of its own, deleted at
# the end), root (under work), done_message and the functions begin and die,
# and runs as root; then it calls throwaway_system RELEASE VARIANT [PACKAGE...].
# The scripts make their work folders in THROWAWAY_DIR when it is set (a
# disk with room to spare, say), else in the work tree.
# The releases it makes, and each one's name for people.
declare -A release_names=([bookworm]="Debian 12 (bookworm)" [trixie]="Debian 13 (trixie)"
                          [forky]="Debian testing (forky)")
known_release() { [ -n "${release_names[$1]:-}" ]; }

# The first URI that this machine's apt takes Debian 12 from, in the one-line
# format (sources.list, *.list) or in deb822 (*.sources): the same mirror
# serves every release.
debian_mirror() {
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

# Deletes the system in $root, so that the script can make another one with
# throwaway_system (its logs in $work stay).
discard_system() {
  rm -rf --one-file-system "$root"
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  if [ -n "${KEEP_THROWAWAY:-}" ]; then
    echo "$script_name: the system is kept in $root"
  elif [ -d "$work" ]; then
    rm -rf --one-file-system "$work"
  fi
  if [ $rc -eq 0 ]; then
    echo "$script_name: $done_message in ${SECONDS}s"
  else
    echo "$script_name: failed after ${SECONDS}s: $step" >&2
  fi
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The release's Release file from the mirror, or a clear stop: a mirror that
# does not answer, or that does not have the release.
fetch_release_file() {  # fetch_release_file MIRROR RELEASE
  local url=$1/dists/$2/Release
  if command -v curl >/dev/null; then
    curl -fsS --max-time 60 "$url" 2>&1
  elif command -v wget >/dev/null; then
    wget -q -T 60 -O - "$url" 2>&1
  else
    # apt's own downloader, on every Debian system.
    local file
    file=$(mktemp)
    /usr/lib/apt/apt-helper -o Acquire::http::Timeout=60 download-file "$url" "$file" >/dev/null 2>&1 &&
      cat "$file"
    local status=$?
    rm -f "$file"
    return $status
  fi
}

# Whether the Release file's Valid-Until is past. The testing suite of a
# mirror that is a dated copy of Debian's has one long past: its apt must
# then not check the date, and says so.
release_expired_on() {  # release_expired_on RELEASE-FILE-TEXT: prints the date when past
  local until
  until=$(sed -n 's/^Valid-Until: //p' <<<"$1")
  [ -n "$until" ] || return 0
  if [ "$(date -d "$until" +%s)" -lt "$(date +%s)" ]; then echo "$until"; fi
}

# throwaway_system RELEASE VARIANT [PACKAGE...]: mmdebstrap --variant=VARIANT
# RELEASE into $root, with the packages given, apt set up for the mirror
# (its package lists kept) and packages that start no services when installed.
throwaway_system() {
  local release=$1 variant=$2 release_file expired include
  shift 2
  known_release "$release" || die "no such release: $release (bookworm, trixie or forky)"
  if ! command -v mmdebstrap >/dev/null; then
    begin "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq mmdebstrap >/dev/null
  fi
  begin "finding the Debian mirror in /etc/apt/sources.list*"
  mirror=$(debian_mirror | head -n 1)
  [ -n "$mirror" ] || die "this machine's apt takes bookworm from no mirror"
  echo "$mirror"

  begin "reading $release's Release file from $mirror"
  release_file=$(fetch_release_file "$mirror" "$release") ||
    die "the mirror $mirror does not give $release's Release file: ${release_file:-no answer}"
  expired=$(release_expired_on "$release_file")
  [ -z "$expired" ] ||
    echo "$script_name: the mirror's $release Release file expired on $expired;" \
         "apt in the throwaway system does not check the date (Acquire::Check-Valid-Until false)" >&2

  # The first system of a run starts from an empty $work; a later one keeps
  # the logs of the earlier.
  if [ -z "${throwaway_made:-}" ]; then rm -rf --one-file-system "$work"; fi
  throwaway_made=1
  rm -rf --one-file-system "$root"
  mkdir -p "$work"

  include=$(IFS=,; echo "$*")
  begin "mmdebstrap --variant=$variant $release${include:+ with $*} (log in $(basename "$work")/mmdebstrap.log)"
  # Root mode makes the device nodes; its own mounts, in namespaces of its
  # own, cannot outlive it. The machine ids that D-Bus reads (a package given
  # makes them) are kept: a throwaway system need not be reproducible.
  if ! setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child \
       mmdebstrap --mode=root --variant="$variant" --skip=cleanup/apt/lists,cleanup/reproducible \
         ${expired:+--aptopt='Acquire::Check-Valid-Until "false"'} ${include:+--include="$include"} \
         "$release" "$root" "$mirror" >"$work/mmdebstrap.log" 2>&1; then
    tail -n 20 "$work/mmdebstrap.log" >&2
    false
  fi
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# A command on this machine in mount and process namespaces of its own, with
# what programs in $root need mounted there: its mounts, and whatever it
# started, end with it, and it ends with the script that called it, even a
# killed one. The system's root is bound on itself first, so that a program
# in it can make namespaces of its own (unshare wants / to be a mount point:
# Orca's process table in the tests).
with_system() {
  setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child /bin/sh -euc '
    root=$1
    shift
    mount --bind "$root" "$root"
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    mount -t tmpfs -o nosuid,nodev,mode=1777 tmpfs "$root/dev/shm"
    exec "$@"' with_system "$root" "$@"
}

# A command in the system, in a process table of its own: its programs see
# none of the machine's, nor another throwaway system's (an Orca in one takes
# an Orca of the same user in another for its own second start and stays
# silent), and whatever it leaves running ends with it.
in_root() {
  with_system chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
}
