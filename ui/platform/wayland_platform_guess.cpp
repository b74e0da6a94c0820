/*
 * Asks the sources in order of precedence, and the first one that names a platform decides.
 */
#include "platform/wayland_platform_guess.h"

#include <cstring>

#include <QByteArray>
#include <QtGlobal>

bool QtWillTryWayland(int argc, char** argv) {
  // Stops one short of the end because the value follows its option: a trailing -platform has none
  // and is passed over.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return QByteArray(argv[i + 1]).contains("wayland");
  }
  const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
  if (!requested.isEmpty()) return requested.contains("wayland");
  return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}
