#include "modal_box.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

int RunModalBox(QDialog& box) {
  const QPointer<QWidget> window = QApplication::activeWindow();
  const int result = box.exec();
  if (window != nullptr && window->isVisible()) {
    window->activateWindow();
    // Qt's own record of the activation follows at once, so that the handler
    // that opened the box goes on in an active window, its focus restored.
    QApplication::setActiveWindow(window);
  }
  return result;
}
