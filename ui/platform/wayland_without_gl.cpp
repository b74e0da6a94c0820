/*
 * Has the compositor's title bar replace Qt's by setting one environment variable, once the checks
 * that need no compositor have passed.
 */
#include "platform/wayland_without_gl.h"

#include <QByteArray>
#include <QtGlobal>

#include "platform/compositor_globals.h"
#include "platform/qt_faults.h"
#include "platform/wayland_platform_guess.h"

void KeepGlOffWayland(int argc, char** argv) {
  if (!kQtLoadsEglForTheTitleBar) return;
  // An empty integration variable counts as unset, but the decoration variable counts as the
  // user's choice even when empty.
  if (!qEnvironmentVariableIsEmpty("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") ||
      qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    return;
  if (!QtWillTryWayland(argc, argv)) return;
  const auto& globals = CompositorGlobalsForQt();
  if (globals.has_value() && globals->server_side_decorations)
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}
