#pragma once

#include <memory>

#include <QtTest>

#include "calculator/form1.h"
#include "tests/support/modal_boxes.h"

// A fresh, shown and active Form1 for each test, and the watch on modal boxes.
class FormFixture : public QObject {
 protected:
  void StartForm();
  void EndForm();  // fails the test if a box was left untaken

  // A left click on a key: press, then release over it.
  static void Click(QWidget* key);
  // Typing `text` on the keyboard into the focused control, key by key.
  static void Type(const QString& text);
  // The user clicks into the display, selects all of it and types `text`.
  void ReplaceDisplayByTyping(const QString& text);
  static QWidget* Focus() { return QApplication::focusWidget(); }
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  std::unique_ptr<TForm1> form;
  std::unique_ptr<ModalBoxes> boxes;
};
