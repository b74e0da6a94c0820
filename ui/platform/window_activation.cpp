#include "platform/window_activation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

#include "platform/qt_faults.h"

namespace {

bool FocusWindowHasGone() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return false;
  const QWindow* const focus = QGuiApplication::focusWindow();
  return focus != nullptr && focus->handle() == nullptr;
}

}  // namespace

bool ActivateAgain(QWidget& window) {
  if (FocusWindowHasGone() && !QtWorkaroundsOff()) return false;
  ActivateNow(window);
  return true;
}

void ActivateNow(QWidget& window) {
  window.activateWindow();
  // Qt 6.5 deprecated this for activateWindow, which leaves the activation
  // to the window system: a compositor without a seat never gives it, and
  // the form's focus changes would then run as in an inactive window. Qt has
  // no other public call that records it at once.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(&window);
  QT_WARNING_POP
}
