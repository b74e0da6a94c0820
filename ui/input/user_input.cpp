/*
 * Drives widgets with synthetic QtTest events sent straight to the widget passed in.
 */
#include "input/user_input.h"

#include <QtTest>

void ClickKey(QWidget* key) {
  const QPoint centre = key->rect().center();
  QTest::mousePress(key, Qt::LeftButton, {}, centre);
  QTest::mouseRelease(key, Qt::LeftButton, {}, centre);
}

void SelectAllOf(QWidget* edit) {
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
}

void TypeInto(QWidget* target, const QString& text) {
  // Going by code points keeps a surrogate pair together, so a character beyond U+FFFF is one key
  // click, not two halves.
  for (const char32_t code_point : text.toUcs4()) {
    const QString character = QString::fromUcs4(&code_point, 1);
    // Characters beyond ASCII have no key of their own: only their text.
    const Qt::Key key = code_point < 0x80 ? QTest::asciiToKey(static_cast<char>(code_point))
                                          : Qt::Key_unknown;
    // Click sends a press and then a release, to the target itself even when another widget has
    // the focus.
    QTest::sendKeyEvent(QTest::Click, target, key, character, Qt::NoModifier);
  }
}
