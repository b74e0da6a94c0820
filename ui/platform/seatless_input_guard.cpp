/*
 * Changes Qt's environment only after every check has passed, since each early return leaves it
 * alone.
 */
#include "platform/seatless_input_guard.h"

#include <QByteArray>
#include <QtGlobal>

#include "platform/compositor_globals.h"
#include "platform/wayland_platform_guess.h"

int& AvoidSeatlessInputMethod(int& argc, char** argv) {
  // A chosen input method is the user's.
  if (qEnvironmentVariableIsSet("QT_IM_MODULE")) return argc;
  if (!QtWillTryWayland(argc, argv)) return argc;
  const auto& globals = CompositorGlobalsForQt();
  // No value means nothing is known of the compositor, which is not the same as having no seat.
  if (globals.has_value() && !globals->seat) qputenv("QT_IM_MODULE", "compose");
  return argc;
}
