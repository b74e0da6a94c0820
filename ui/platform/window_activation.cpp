#include "platform/window_activation.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

namespace {

bool FocusWindowHasGone() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return false;
  const QWindow* const focus = QGuiApplication::focusWindow();
  return focus != nullptr && focus->handle() == nullptr;
}

}  // namespace

bool ActivateAgain(QWidget& window) {
  if (FocusWindowHasGone()) return false;
  ActivateNow(window);
  return true;
}

void ActivateNow(QWidget& window) {
  window.activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
  QApplication::setActiveWindow(&window);
#else
  // The platform's answer (the focus window's change) is a window system
  // event; no input is taken in meanwhile.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
#endif
}
