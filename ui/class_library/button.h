#pragma once

#include <QPushButton>

#include "class_library/notify_event.h"

// A push button. The button that has the focus is drawn as the default button
// and is pressed by Enter (without Shift, Ctrl or Alt) or by Space, on its
// release. The arrow keys move the focus through the window's tab order. A
// press of the left mouse button first takes the focus, which runs the exit of
// the control that had it; the button reacts to the press only if it then has
// the focus, and OnClick runs when the button is released over it.
class TButton : public QPushButton {
 public:
  explicit TButton(QWidget* parent);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }

  TNotifyEvent OnClick;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
