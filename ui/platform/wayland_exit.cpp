/*
 * Ends the process at once on Wayland and otherwise returns to the caller.
 */
#include "platform/wayland_exit.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "platform/qt_faults.h"

void ExitBeforeWaylandTeardown(int status) {
  if (QGuiApplication::platformName() != QLatin1String("wayland") || QtWorkaroundsOff()) return;
  // _Exit does not flush stdio, so buffered output would be lost without this.
  std::fflush(nullptr);
  std::_Exit(status);
}
