/*
 * Sets one environment variable when Qt will try Wayland, unless the user's settings, even an
 * empty decoration variable, already decide.
 */
#include "wayland_without_gl.h"

#include <QByteArray>
#include <QtGlobal>

#include "wayland_platform_guess.h"

void KeepGlOffWayland(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") ||
      qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    return;
  if (QtWillTryWayland(argc, argv)) qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}
