#pragma once

#include <optional>

// What the Wayland compositor that Qt will connect to offers, read from its
// globals before Qt connects: a seat (a keyboard or a pointer), and the
// decoration protocol through which it draws windows' title bars itself,
// and GNOME's own shell protocol, which only mutter offers.
struct CompositorGlobals {
  bool seat = false;
  bool server_side_decorations = false;
  bool mutter = false;
};

// Asks the compositor once and keeps the answer; nothing when no compositor
// answers (Qt then reports that itself) or when the connection is inherited
// (WAYLAND_SOCKET), which can be connected only once, and that is Qt's.
const std::optional<CompositorGlobals>& CompositorGlobalsForQt();
