#include "platform/wayland_exit.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

void ExitBeforeWaylandTeardown(int status) {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
  std::fflush(nullptr);
  std::_Exit(status);
}
