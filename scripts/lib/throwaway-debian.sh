# A throwaway Debian system, shared by scripts/test-bare, scripts/test-package
# and scripts/test-nocheck-build: made with debootstrap of one release
# (bookworm, trixie or forky) from the Debian mirror that this machine's apt
# uses, with /proc, /sys, /dev/pts and /dev/shm mounted in it. On exit,
# whatever was started in it is killed and everything mounted is unmounted
# before $work is deleted; a system that could not be made is deleted too.
# With KEEP_THROWAWAY=1 in the environment $work is left, unmounted, for a
# look after a failure (scripts/lib/enter-throwaway.sh mounts and enters it).
#
# The sourcing script sets script_name, work (a folder of its own, deleted at
# the end), root (under work), done_message and the functions begin and die,
# and runs as root; then it calls throwaway_system RELEASE VARIANT.
# The scripts make their work folders in THROWAWAY_DIR when it is set (a
# disk with room to spare, say), else in the work tree.
mounts=()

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

# Processes still running inside the throwaway system: the ones this script
# started there, and whatever they left behind.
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

# Ends whatever runs in $root and unmounts what was mounted there.
release_system() {
  local pid i
  for pid in $(processes_inside); do kill -KILL "$pid" 2>/dev/null || true; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    for _ in 1 2 3 4 5; do
      umount "${mounts[i]}" 2>/dev/null && break
      sleep 1
    done
  done
  mounts=()
}

# Deletes the system in $root, unmounted first, so that the script can make
# another one with throwaway_system (its logs in $work stay).
discard_system() {
  release_system
  [ -z "$(still_mounted)" ] || die "still mounted under $root: $(still_mounted | paste -sd ' ')"
  rm -rf --one-file-system "$root"
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  release_system
  if [ -n "$(still_mounted)" ]; then
    echo "$script_name: still mounted, $work left in place:" >&2
    still_mounted >&2
    exit 1
  fi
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

mount_inside() {  # mount_inside TYPE SOURCE POINT OPTIONS
  mkdir -p "$root/$3"
  mount -t "$1" -o "$4" "$2" "$root/$3"
  mounts+=("$root/$3")
}

# What programs in $root need mounted.
mount_system() {
  mount_inside proc proc proc nosuid,nodev,noexec
  mount_inside sysfs sysfs sys ro,nosuid,nodev,noexec
  mount_inside devpts devpts dev/pts newinstance,ptmxmode=0666,mode=0620
  mount_inside tmpfs tmpfs dev/shm nosuid,nodev,mode=1777
}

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

# throwaway_system RELEASE VARIANT: debootstrap --variant=VARIANT RELEASE into
# $root, apt set up for the mirror, and what programs need mounted in it.
throwaway_system() {
  local release=$1 variant=$2 release_file expired script
  known_release "$release" || die "no such release: $release (bookworm, trixie or forky)"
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

  [ -z "$(still_mounted)" ] || die "something is still mounted under $root: unmount it first"
  # The first system of a run starts from an empty $work; a later one keeps
  # the logs of the earlier.
  if [ -z "${throwaway_made:-}" ]; then rm -rf --one-file-system "$work"; fi
  throwaway_made=1
  rm -rf --one-file-system "$root"
  mkdir -p "$root"

  # Debian 12's debootstrap knows no release after trixie: testing is made
  # with the unstable script, which fits every release since.
  script=/usr/share/debootstrap/scripts/$release
  [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
  begin "debootstrap --variant=$variant $release (log in $(basename "$work")/debootstrap.log)"
  if ! debootstrap --variant="$variant" "$release" "$root" "$mirror" "$script" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    false
  fi
  [ -z "$expired" ] ||
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99mirror-copy-valid"

  begin "mounting /proc, /sys, /dev/pts and /dev/shm in it"
  mount_system
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# A command in the system, in a process table of its own: its programs see
# none of the machine's, nor another throwaway system's (an Orca in one takes
# an Orca of the same user in another for its own second start and stays
# silent), and whatever it leaves running ends with it.
in_root() {
  unshare --pid --fork --mount-proc="$root/proc" \
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
}
