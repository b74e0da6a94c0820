#include "tests/support/form_fixture.h"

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
  const int untaken = boxes->Pending();
  boxes.reset();
  QCOMPARE(untaken, 0);
}

void FormFixture::Click(QWidget* key) {
  QTest::mousePress(key, Qt::LeftButton, {}, key->rect().center());
  QTest::mouseRelease(key, Qt::LeftButton, {}, key->rect().center());
}

void FormFixture::Type(const QString& text) {
  for (const uint code_point : text.toUcs4()) {
    const char32_t ucs4 = code_point;
    const QString character = QString::fromUcs4(&ucs4, 1);
    const Qt::Key key = code_point < 0x80 ? QTest::asciiToKey(static_cast<char>(code_point))
                                          : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, character,
                        Qt::NoModifier);
  }
}

void FormFixture::ReplaceDisplayByTyping(const QString& text) {
  QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, form->Edit1->rect().center());
  QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
  Type(text);
}

void FormFixture::Press(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}
