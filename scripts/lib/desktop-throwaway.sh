# A throwaway Debian system with a desktop installed in it, for the scripts
# that run the calculator on GNOME or Plasma as Debian gives them
# (scripts/bench-desktops, scripts/test-desktop-orca). Sourced after
# throwaway-debian.sh, with its variables and functions set; runs as root.

# What every desktop with the screen reader runs beyond what the
# calculator's build needs, and the harness's Python beside it.
orca_packages=(
  orca xwayland at-spi2-core dbus-daemon dbus-bin speech-dispatcher speech-dispatcher-espeak-ng
  python3-gi python3-xlib python3-pil gir1.2-atspi-2.0 locales fonts-noto-cjk git
  gir1.2-gtk-3.0
)
# GNOME with a Japanese input method, PipeWire and the portals, and
# GStreamer's PipeWire source for frames of the screen cast.
gnome_packages=(gnome-shell ibus ibus-anthy pipewire wireplumber
                xdg-desktop-portal xdg-desktop-portal-gnome
                gstreamer1.0-pipewire gstreamer1.0-plugins-base gir1.2-gstreamer-1.0)
# KDE Plasma's compositor: kwin nests in Xvfb and takes its input there
# through XTEST (harness.x_server's tools); Breeze draws its title bars.
# Fcitx5 with Anthy for Japanese (Mozc's server will not run as root).
plasma_packages=(kwin-wayland kwin-style-breeze xdg-desktop-portal
                 xvfb xauth xdotool xclip x11-utils x11-apps fcitx5 fcitx5-anthy)
# Orca's private X11 desktop (tests/harness/orca_desktop.py), the
# benchmarks' reference.
x11_orca_packages=(xvfb xauth xdotool xclip x11-utils x11-apps openbox)

# desktop_system RELEASE PACKAGE...: the throwaway system of RELEASE with
# PACKAGE... installed, the Japanese locale made, and the folder of the X
# sockets that the compositors give Xwayland, as the system's tmpfiles make it.
desktop_system() {
  local release=$1
  shift
  throwaway_system "$release" minbase "$@"

  begin "the locales and the X sockets' folder"
  sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' "$root/etc/locale.gen"
  in_root locale-gen >/dev/null
  mkdir -p "$root/tmp/.X11-unix"
  chmod 1777 "$root/tmp/.X11-unix"
}

# built_clone COMMIT [CMAKE-ARG...]: a clean clone of COMMIT of this tree in
# /root/dentaku, built there with `cmake --preset release` and CMAKE-ARG...
# into build-release/ (only the targets in $clone_targets, if set), with what
# `scripts/install-deps --run` and the names in $clone_packages (if set)
# install.
built_clone() {
  local commit=$1
  shift
  begin "a clean clone of ${commit:0:12} in /root/dentaku, built with cmake --preset release $*"
  git clone --quiet --no-checkout "$top" "$root/root/dentaku"
  git -C "$root/root/dentaku" checkout --quiet --detach "$commit"
  local targets=()
  [ -z "${clone_targets[*]:-}" ] || targets=(--target "${clone_targets[@]}")
  in_root env "packages=${clone_packages[*]:-}" "targets=${targets[*]:-}" sh -c \
    'cd /root/dentaku && scripts/install-deps --run $packages >/dev/null &&
     cmake --preset release "$@" >/dev/null && cmake --build build-release $targets >/dev/null' sh "$@"
}
