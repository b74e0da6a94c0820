/*
 * Opens a short-lived Wayland connection of its own, lets the registry listener set a flag for
 * each global it recognises, and closes it again before the result is handed out.
 */
#include "platform/compositor_globals.h"

#include <cstring>

#include <QtGlobal>
#include <wayland-client.h>

namespace {

// The xdg-decoration protocol's manager, named here so that no protocol
// header is needed to recognise it.
constexpr char kDecorationManager[] = "zxdg_decoration_manager_v1";
constexpr char kGtkShell[] = "gtk_shell1";

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto* globals = static_cast<CompositorGlobals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0) globals->seat = true;
  if (std::strcmp(interface, kDecorationManager) == 0) globals->server_side_decorations = true;
  if (std::strcmp(interface, kGtkShell) == 0) globals->mutter = true;
}

// The listener still needs this entry: libwayland aborts on an event whose handler is null.
void IgnoreRemoval(void*, wl_registry*, uint32_t) {}

std::optional<CompositorGlobals> Probe() {
  if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return std::nullopt;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  CompositorGlobals globals;
  static const wl_registry_listener listener = {NoteGlobal, IgnoreRemoval};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &globals);
  // The compositor announces its globals before it answers the roundtrip, so NoteGlobal has seen
  // them all by now; a negative result means the connection failed.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return globals;
}

}  // namespace

const std::optional<CompositorGlobals>& CompositorGlobalsForQt() {
  // An empty result is kept too, so a failed probe is not repeated.
  static const std::optional<CompositorGlobals> globals = Probe();
  return globals;
}
