#include "platform/window_activation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

bool FocusWindowHasGone() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return false;
  const QWindow* const focus = QGuiApplication::focusWindow();
  return focus != nullptr && focus->handle() == nullptr;
}

}  // namespace

bool ActivateAgain(QWidget& window) {
  if (FocusWindowHasGone()) return false;
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  return true;
}
