#include "seatless_input_guard.h"

#include <cstring>
#include <optional>

#include <QByteArray>
#include <QtGlobal>
#include <wayland-client.h>

#include "wayland_platform_guess.h"

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void IgnoreRemoval(void*, wl_registry*, uint32_t) {}

// Whether the compositor that Qt will connect to lists a seat among its
// globals; nothing when no compositor answers (Qt then reports that itself).
std::optional<bool> CompositorHasSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  bool seat = false;
  static const wl_registry_listener listener = {NoteGlobal, IgnoreRemoval};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return seat;
}

}  // namespace

int& AvoidSeatlessInputMethod(int& argc, char** argv) {
  // A chosen input method is the user's; an inherited socket can be
  // connected only once, and that is Qt's.
  if (qEnvironmentVariableIsSet("QT_IM_MODULE") || qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
    return argc;
  if (QtWillTryWayland(argc, argv) && CompositorHasSeat() == false)
    qputenv("QT_IM_MODULE", "compose");
  return argc;
}
