/*
 * Surrounds a blocking dialog run with noting and reactivating the active window.
 */
#include "class_library/modal_box.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "platform/window_activation.h"

int RunModalBox(std::unique_ptr<QDialog> box) {
  // Read before the box takes the activation; the pointer turns null if the window is destroyed
  // meanwhile.
  const QPointer<QWidget> window = QApplication::activeWindow();
  const int result = box->exec();
  box.reset();
  if (window != nullptr && window->isVisible()) ActivateAgain(*window);
  return result;
}
