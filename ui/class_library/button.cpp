#include "class_library/button.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "class_library/application.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (OnClick) Application->Dispatch([this] { OnClick(this); });
  });
}

void TButton::focusInEvent(QFocusEvent* event) {
  setDefault(true);
  QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event) {
  setDefault(false);
  QPushButton::focusOutEvent(event);
}

void TButton::mousePressEvent(QMouseEvent* event) {
  // The exit handler of the control that lost the focus may have moved it on.
  // (The window's focus widget, not hasFocus(): a click into an inactive
  // window may arrive before the window's activation does.)
  if (event->button() == Qt::LeftButton && window()->focusWidget() != this)
    return event->ignore();
  QPushButton::mousePressEvent(event);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) break;
      click();
      return event->accept();
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (modifiers & Qt::AltModifier) break;
      focusNextPrevChild(event->key() == Qt::Key_Right || event->key() == Qt::Key_Down);
      return event->accept();
    default:
      QPushButton::keyPressEvent(event);
      return;
  }
  event->ignore();
}
