// The display under abuse: enormous pastes, NUL characters, text that is not
// UTF-8 or has no code page 932 form, typing past the limit. Each gets the
// edit box's rules, never a crash, and the next calculation still works.
#include <QClipboard>
#include <QMimeData>

#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

// QtTest calls init and cleanup around each data row, so no row sees the display another row left.
class TestDisplayAbuse : public FormFixture {
  Q_OBJECT

 private slots:
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  void pastedTextIsCutToWhatFits_data();
  void pastedTextIsCutToWhatFits();
  void clipboardBytesThatAreNotUtf8BecomeQuestionMarks();
  void typingRefusesWhatWouldCrossTheLimit_data();
  void typingRefusesWhatWouldCrossTheLimit();

 private:
  void PasteIntoDisplay();
  // AC, then 1 + 2 =: the calculator goes on normally.
  void CheckNextCalculationWorks();
};

// Ctrl+A selects the old text so that the paste replaces it; otherwise what the display already
// held would use up part of the limit.
void TestDisplayAbuse::PasteIntoDisplay() {
  QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, form->Edit1->rect().center());
  QTest::keyClick(form->Edit1, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
}

void TestDisplayAbuse::CheckNextCalculationWorks() {
  for (QWidget* key : {static_cast<QWidget*>(form->Button6), static_cast<QWidget*>(form->Button13),
                       static_cast<QWidget*>(form->Button1), static_cast<QWidget*>(form->Button14),
                       static_cast<QWidget*>(form->Button2)})
    Click(key);
  // The sum comes out as 3 only if AC cleared whatever the abuse left in the display and the keys
  // still work.
  QCOMPARE(form->Edit1->text(), QStringLiteral("3"));
}

void TestDisplayAbuse::pastedTextIsCutToWhatFits_data() {
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("display");

  // The limit is 13 bytes: 1,048,576 digits are cut to 13, and as many two-byte characters to 6
  // (12 bytes), since a seventh would need 14.
  QTest::newRow("a megabyte of digits") << QString(1 << 20, u'7') << QStringLiteral("7777777777777");
  QTest::newRow("a megabyte of Japanese")
      << QString(1 << 20, QChar(0x3042)) << QString(6, QChar(0x3042));
  // The NUL is joined on as a QChar because "\034" inside one literal would be read as a single
  // octal escape.
  QTest::newRow("a NUL ends the text") << QStringLiteral("12") + QChar(0) + QStringLiteral("34")
                                       << QStringLiteral("12");
  QTest::newRow("only the first line") << QStringLiteral("5\r\n6") << QStringLiteral("5");
  // The second character outside the code page is a surrogate pair, two UTF-16 units, yet it must
  // give one question mark, not two.
  QTest::newRow("no code page 932 form") << QStringLiteral("1\u00E92\U0001F600")
                                         << QStringLiteral("1?2?");
  // 12 bytes and 2 more make 14, so the character is dropped whole; half of it is never kept.
  QTest::newRow("a double-byte character at the limit")
      << QStringLiteral("123456789012\u3042") << QStringLiteral("123456789012");
}

void TestDisplayAbuse::pastedTextIsCutToWhatFits() {
  QFETCH(QString, clipboard);
  QFETCH(QString, display);
  QApplication::clipboard()->setText(clipboard);
  PasteIntoDisplay();
  QCOMPARE(form->Edit1->text(), display);
  CheckNextCalculationWorks();
}

// 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte that '5' is not. How many
// question marks they give is left open: only the digits at both ends and what lies between them
// are checked.
void TestDisplayAbuse::clipboardBytesThatAreNotUtf8BecomeQuestionMarks() {
  auto* data = new QMimeData;
  // The literal is split because \xC35 would be read as one hex escape.
  data->setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray("4\xFF\xC3" "5", 4));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
  PasteIntoDisplay();
  const QString shown = form->Edit1->text();
  QVERIFY2(shown.startsWith(u'4') && shown.endsWith(u'5'), qPrintable(shown));
  for (const QChar c : shown.mid(1, shown.size() - 2)) QCOMPARE(c, QChar(u'?'));
  CheckNextCalculationWorks();
}

void TestDisplayAbuse::typingRefusesWhatWouldCrossTheLimit_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("display");

  QTest::newRow("a 14th byte") << QStringLiteral("12345678901234") << QStringLiteral("1234567890123");
  QTest::newRow("a double-byte character as the 13th byte")
      << QStringLiteral("123456789012\u3044") << QStringLiteral("123456789012");
  QTest::newRow("a single byte still fits after a refused one")
      << QStringLiteral("123456789012\u30449") << QStringLiteral("1234567890129");
  // Six characters take 12 bytes; the seventh would make 14, so one byte stays unused.
  QTest::newRow("six double-byte characters and a seventh")
      << QStringLiteral("\u3042\u3044\u3046\u3048\u304A\u304B\u304D")
      << QStringLiteral("\u3042\u3044\u3046\u3048\u304A\u304B");
}

void TestDisplayAbuse::typingRefusesWhatWouldCrossTheLimit() {
  QFETCH(QString, typed);
  QFETCH(QString, display);
  ReplaceDisplayByTyping(typed);
  QCOMPARE(form->Edit1->text(), display);
  CheckNextCalculationWorks();
}

DENTAKU_UI_TEST_MAIN(TestDisplayAbuse)
#include "tst_display_abuse.moc"
