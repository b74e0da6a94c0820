/*
 * Builds and tears down the form and its watch on modal boxes, and sends it clicks and keys; keys
 * go to whichever widget has the focus.
 */
#include "tests/support/form_fixture.h"

#include "input/user_input.h"
#include "tests/support/platform_warnings.h"

void FormFixture::StartForm() {
  DropOffscreenPlatformWarnings();
  boxes = std::make_unique<ModalBoxes>();
  form = std::make_unique<TForm1>();
  form->Show();
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void FormFixture::EndForm() {
  form.reset();
  // Read before the watch goes; compared last, since a failing QCOMPARE returns at once and would
  // skip the clean-up.
  const int untaken = boxes->Pending();
  boxes.reset();
  QCOMPARE(untaken, 0);
}

void FormFixture::Click(QWidget* key) { ClickKey(key); }

void FormFixture::Type(const QString& text) { TypeInto(QApplication::focusWidget(), text); }

void FormFixture::ReplaceDisplayByTyping(const QString& text) {
  SelectAllOf(form->Edit1);
  Type(text);
}

void FormFixture::Press(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}
