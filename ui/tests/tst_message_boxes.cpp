// The message dialog of ShowMessage and the error box: what they show, how
// they close, where they stand, and that errors leaving a handler reach the
// error box while the window goes on working.
#include <stdexcept>

#include <QScreen>

#include "calc/runtime/cp932.h"
#include "calc/runtime/exceptions.h"
#include "class_library/executable_title.h"
#include "class_library/message_dialog.h"
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

// Drives the two kinds of modal box, the notice of ShowMessage and the error box of
// Application->ShowException, and compares what was recorded of each with what should appear. A
// test gets a new form, then brings up a box directly, by throwing, or through the form's keys.
// The fixture's `boxes` object closes the box and keeps a record of it, which the test fetches
// with Take() once control is back. CheckOneBox() holds the expectations that tests of both kinds
// share.
Q_DECLARE_METATYPE(calc::Key)

namespace {

// Messages go in as code page 932 bytes, while the expected texts are Unicode, so a comparison
// also covers the conversion back.
calc::AnsiString Cp932(const QString& text) { return calc::Cp932FromUtf8(text.toStdString()); }

// An object whose every event fails, outside any handler's guard.
class FailingObject : public QObject {
 public:
  // Throws from event() itself and not from a function given to Application->Dispatch(), so only
  // code around Qt's event delivery can catch it.
  bool event(QEvent*) override { throw calc::EOverflow(); }
};

}  // namespace

class TestMessageBoxes : public FormFixture {
  Q_OBJECT

 private slots:
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  void titleIsTheExecutablesName();
  void messageDialogShowsTheTextUnchanged();
  void boxesCloseEveryWay_data();
  void boxesCloseEveryWay();
  void messageDialogWrapsAtHalfTheScreenAndIsCentred_data();
  void messageDialogWrapsAtHalfTheScreenAndIsCentred();
  void errorBoxAddsThePeriodByRule_data();
  void errorBoxAddsThePeriodByRule();
  void errorsLeavingAHandlerReachTheErrorBox_data();
  void errorsLeavingAHandlerReachTheErrorBox();
  void errorOutsideAHandlerReachesTheErrorBox();
  void badDisplayTextIsReportedAndTheWindowGoesOn();
  void overflowIsReported();
  void zeroDivisorNoticeLeavesTheFocusWhereTheKeyPutsIt_data();
  void zeroDivisorNoticeLeavesTheFocusWhereTheKeyPutsIt();

 private:
  void CheckOneBox(const ModalBoxes::Box& box, calc::BoxKind kind, const QString& text);
};

// A failed check returns from this helper only: the test is marked as failed, but its caller runs
// on.
void TestMessageBoxes::CheckOneBox(const ModalBoxes::Box& box, calc::BoxKind kind,
                                   const QString& text) {
  QVERIFY(box.kind == kind);
  QCOMPARE(box.title, Application->Title());
  QCOMPARE(box.text, text);
  QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
  QVERIFY(box.closed);
  // Only the error box has a picture. For the notice, OK must also be the default button.
  if (kind == calc::BoxKind::Error) {
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.picture);
  } else {
    QCOMPARE(box.default_button, QStringLiteral("OK"));
    QVERIFY(!box.picture);
  }
}

void TestMessageBoxes::titleIsTheExecutablesName() {
  QCOMPARE(Application->Title(), QStringLiteral("tst_message_boxes"));  // the first character is kept
  QCOMPARE(Application->Title(), TitleFromExecutablePath(QCoreApplication::applicationFilePath()));
  // The form's caption is separate from the application's title, which the boxes carry.
  QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
}

void TestMessageBoxes::messageDialogShowsTheTextUnchanged() {
  ShowMessage(Cp932(QStringLiteral("だめー")));
  const QList<ModalBoxes::Box> shown = boxes->Take();
  QCOMPARE(shown.size(), 1);
  // The text ends in a double-byte character, after which an error box would add a period; the
  // notice must not.
  CheckOneBox(shown[0], calc::BoxKind::Notice, QStringLiteral("だめー"));
}

void TestMessageBoxes::boxesCloseEveryWay_data() {
  QTest::addColumn<bool>("error_box");
  QTest::addColumn<QString>("way");
  for (const bool error_box : {false, true}) {
    for (const char* way : {"OK", "Enter", "Esc", "Space", "close box"}) {
      const QString name = QStringLiteral("%1, %2").arg(error_box ? "error box" : "dialog", way);
      // newRow() copies the name, so the temporary behind qPrintable() need only last for this
      // statement. The loops make 2 × 5 = 10 rows.
      QTest::newRow(qPrintable(name)) << error_box << QString::fromLatin1(way);
    }
  }
}

void TestMessageBoxes::boxesCloseEveryWay() {
  QFETCH(bool, error_box);
  QFETCH(QString, way);
  // The closer runs while the box is open and the call that opened it has not yet returned. Keys
  // go to the focus widget, as they would from a keyboard, so the box must have taken the focus
  // for them to close it.
  boxes->SetCloser([way](QWidget* box) {
    QWidget* focus = QApplication::focusWidget();
    if (way == QLatin1String("OK")) ModalBoxes::ClickOk(box);
    if (way == QLatin1String("Enter")) QTest::keyClick(focus, Qt::Key_Return);
    if (way == QLatin1String("Esc")) QTest::keyClick(focus, Qt::Key_Escape);
    if (way == QLatin1String("Space")) QTest::keyClick(focus, Qt::Key_Space);
    if (way == QLatin1String("close box")) box->close();
  });
  if (error_box)
    Application->ShowException(calc::Exception("x"));
  else
    ShowMessage("x");
  const QList<ModalBoxes::Box> shown = boxes->Take();
  QCOMPARE(shown.size(), 1);
  QVERIFY(shown[0].closed);
  // However the box was closed, the form must be active again with the focus in the display.
  QVERIFY(QApplication::activeWindow() == form.get());
  QCOMPARE(Focus(), form->Edit1);
}

void TestMessageBoxes::messageDialogWrapsAtHalfTheScreenAndIsCentred_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wraps");
  QTest::newRow("short") << QStringLiteral("出ないよ？") << false;
  // 14 characters twelve times over, 168 without a single space, so lines have to break between
  // characters. The next row breaks at spaces instead.
  QTest::newRow("long Japanese") << QStringLiteral("浮動小数点数のオーバーフロー").repeated(12) << true;
  QTest::newRow("long words") << QStringLiteral("one two three four five six ").repeated(12) << true;
}

void TestMessageBoxes::messageDialogWrapsAtHalfTheScreenAndIsCentred() {
  QFETCH(QString, text);
  QFETCH(bool, wraps);
  ShowMessage(Cp932(text));
  const QList<ModalBoxes::Box> shown = boxes->Take();
  QCOMPARE(shown.size(), 1);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY(shown[0].text_rect.width() <= screen.width() / 2);
  QCOMPARE(shown[0].text_lines > 1, wraps);
  // The lower bound catches text that wraps too early: on a screen 1000 pixels wide, the text must
  // be wider than 460 and at most 500.
  if (wraps) QVERIFY(shown[0].text_rect.width() > screen.width() / 2 - 40);
  // Centred to the pixel: the exact centres differ by at most a half pixel.
  const QRect frame = shown[0].frame;
  // Twice the centres are compared, which keeps the sum in whole numbers. On a screen 800 wide at
  // x = 0, a box 301 wide may stand at 249 (498 + 301 - 800 = -1) or at 250 (+1).
  QVERIFY(std::abs(2 * frame.x() + frame.width() - 2 * screen.x() - screen.width()) <= 1);
  QVERIFY(std::abs(2 * frame.y() + frame.height() - 2 * screen.y() - screen.height()) <= 1);
  QVERIFY(screen.contains(shown[0].frame));
}

// The rows fit a comparison of the last character with '.', 0x2E: ')' is 0x29 and '-' is 0x2D, so
// neither gets a period, while '/' is 0x2F and does. An empty message stays empty.
void TestMessageBoxes::errorBoxAddsThePeriodByRule_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "abc" << "abc.";
  QTest::newRow("double-byte character") << "浮動小数点数のオーバーフロー"
                                         << "浮動小数点数のオーバーフロー.";
  QTest::newRow("period") << "ends." << "ends.";
  QTest::newRow("parenthesis") << "(x)" << "(x)";
  QTest::newRow("minus") << "a-" << "a-";
  QTest::newRow("slash, above the period") << "a/" << "a/.";
  QTest::newRow("empty") << "" << "";
}

void TestMessageBoxes::errorBoxAddsThePeriodByRule() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  Application->ShowException(calc::Exception(Cp932(message)));
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Error, shown);
}

void TestMessageBoxes::errorsLeavingAHandlerReachTheErrorBox_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("shown");
  QTest::newRow("not a number") << 0 << "'1+2' は浮動小数点数ではありません.";
  QTest::newRow("overflow") << 1 << "浮動小数点数のオーバーフロー.";
  QTest::newRow("other error") << 2 << "boom.";
}

void TestMessageBoxes::errorsLeavingAHandlerReachTheErrorBox() {
  QFETCH(int, kind);
  QFETCH(QString, shown);
  bool after_throw = false;
  Application->Dispatch([&] {
    if (kind == 0) throw calc::EConvertError::NotAFloat("1+2");
    if (kind == 1) throw calc::EOverflow();
    if (kind == 2) throw std::runtime_error("boom");
    after_throw = true;
  });
  // Dispatch() has returned normally although the function it ran was cut short by the throw.
  QVERIFY(!after_throw);
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Error, shown);
}

void TestMessageBoxes::errorOutsideAHandlerReachesTheErrorBox() {
  FailingObject failing;
  QEvent event(QEvent::User);
  // sendEvent() delivers at once, through the application object's virtual notify(). If the
  // exception were not caught on the way, it would leave this function before the box could be
  // checked.
  QCoreApplication::sendEvent(&failing, &event);
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Error, QStringLiteral("浮動小数点数のオーバーフロー."));
}

void TestMessageBoxes::badDisplayTextIsReportedAndTheWindowGoesOn() {
  ReplaceDisplayByTyping(QStringLiteral("abc"));
  Click(form->Button2);  // =
  QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Error,
              QStringLiteral("'abc' は浮動小数点数ではありません."));
  // The failed evaluation leaves the typed text in place for the user to correct, and the focus on
  // the key that was clicked.
  QCOMPARE(form->Edit1->text(), QStringLiteral("abc"));
  QCOMPARE(Focus(), form->Button2);
  QVERIFY(QApplication::activeWindow() == form.get());

  // The same form goes on without a restart, and after AC nothing of the failed evaluation may
  // disturb 1 + 2.
  for (TButton* key : {form->Button6, form->Button13, form->Button1, form->Button14, form->Button2})
    Click(key);  // AC 1 + 2 =
  QCOMPARE(form->Edit1->text(), QStringLiteral("3"));
  QCOMPARE(boxes->Pending(), 0);
}

void TestMessageBoxes::overflowIsReported() {
  // Well formed, but beyond the largest double, about 1.8e308, so the error is an overflow and not
  // the one for text that is no number.
  ReplaceDisplayByTyping(QStringLiteral("1e400"));
  Click(form->Button1);  // +
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Error, QStringLiteral("浮動小数点数のオーバーフロー."));
  QCOMPARE(Focus(), form->Button1);
  // The + whose operand failed must not stay pending, or the next evaluation would carry it out.
  QCOMPARE(form->Registers().PendingOp, 0.0);
}

// 1 ÷ 0 and then a key that evaluates: its notice, then the rest of its work.
void TestMessageBoxes::zeroDivisorNoticeLeavesTheFocusWhereTheKeyPutsIt_data() {
  // A column of this type needs calc::Key to be known to Qt's meta-type system, hence the
  // declaration at the top.
  QTest::addColumn<calc::Key>("key");
  QTest::addColumn<QString>("notice");
  QTest::addColumn<bool>("display_focused");
  QTest::newRow("=") << calc::Key::Equals << "出ないよ？" << false;
  QTest::newRow("+") << calc::Key::Plus << "だめー" << true;
  QTest::newRow("×") << calc::Key::Times << "むりー" << true;
  QTest::newRow("-") << calc::Key::Minus << "あかん" << true;
  QTest::newRow("÷") << calc::Key::Divide << "計算できね" << true;
}

void TestMessageBoxes::zeroDivisorNoticeLeavesTheFocusWhereTheKeyPutsIt() {
  QFETCH(calc::Key, key);
  QFETCH(QString, notice);
  QFETCH(bool, display_focused);
  TButton* const evaluating = form->KeyButton(key);
  // The division is carried out only when the next key asks for its result. Pressing 0 brings up
  // no box, and the single notice belongs to the last key; in the ÷ row that is ÷ pressed a second
  // time.
  for (TButton* pressed : {form->Button13, form->Button5, form->Button16, evaluating})
    Click(pressed);  // 1 ÷ 0 and the key
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  CheckOneBox(seen[0], calc::BoxKind::Notice, notice);
  QVERIFY(QApplication::activeWindow() == form.get());
  if (display_focused) {
    QCOMPARE(Focus(), form->Edit1);
    QCOMPARE(form->Edit1->selectedText(), form->Edit1->text());
    // The comparison before this would also hold for an empty display with nothing selected; this
    // rules that out.
    QVERIFY(form->Edit1->hasSelectedText());
  } else {
    QCOMPARE(Focus(), evaluating);
    QVERIFY(evaluating->isDefault());
  }
}

DENTAKU_UI_TEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
