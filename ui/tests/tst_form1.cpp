// Form1: its layout as loaded, and every key and the display's exit wired to
// the calculator, checked against the engine behind a window without a screen.
#include <bit>
#include <cstdint>
#include <random>

#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>

#include "calc/error_texts.h"
#include "calc/headless_window.h"
#include "calc/keys.h"
#include "calculator/layout_scale.h"
#include "class_library/cp932_text.h"
#include "testing/form_fixture.h"
#include "testing/ui_test_main.h"

class TestForm1 : public FormFixture {
  Q_OBJECT

 private slots:
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  void windowHasItsDesignedCaptionPlaceAndSize();
  void controlsHaveTheirDesignedGeometryCaptionAndFont_data();
  void controlsHaveTheirDesignedGeometryCaptionAndFont();
  void layoutFollowsTheScreenResolution();
  void tabOrderFollowsTheTableAndWraps();
  void startsEmptyFocusedAndZeroed();
  void windowIsInTheButtonFaceColour();
  void designFontIsAskedForByNameAndStoodInFor();
  void scrollBarsAppearWhenTheWindowIsTooSmall_data();
  void scrollBarsAppearWhenTheWindowIsTooSmall();
  void focusScrollsTheControlIntoView();
  void keysAndTypingMatchTheEngine_data();
  void keysAndTypingMatchTheEngine();

 private:
  QList<QWidget*> Controls() const;
};

QList<QWidget*> TestForm1::Controls() const {
  return {form->Edit1,    form->Button1,  form->Button2,  form->Button3,  form->Button4,
          form->Button5,  form->Button6,  form->Button7,  form->Button8,  form->Button9,
          form->Button10, form->Button11, form->Button12, form->Button13, form->Button14,
          form->Button15, form->Button16, form->Button17};
}

void TestForm1::windowHasItsDesignedCaptionPlaceAndSize() {
  QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
  QCOMPARE(form->pos(), QPoint(162, 112));
  // 260 x 263 outside, less a 4-pixel frame on each side and a 19-pixel title bar.
  QCOMPARE(form->size(), QSize(260 - 2 * 4, 263 - 2 * 4 - 19));
  QCOMPARE(form->size(), QSize(260 - 2 * TForm::kFrameWidth,
                               263 - 2 * TForm::kFrameWidth - TForm::kTitleBarHeight));
}

void TestForm1::controlsHaveTheirDesignedGeometryCaptionAndFont_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("font_pixels");

  QTest::newRow("Edit1") << 0 << QRect(56, 16, 153, 20) << QString() << 12;
  QTest::newRow("Button1 +") << 1 << QRect(8, 168, 75, 25) << "+" << 19;
  QTest::newRow("Button2 =") << 2 << QRect(168, 168, 73, 25) << "=" << 19;
  QTest::newRow("Button3 ×") << 3 << QRect(80, 168, 75, 25) << "×" << 12;
  QTest::newRow("Button4 -") << 4 << QRect(8, 192, 75, 25) << "-" << 19;
  QTest::newRow("Button5 ÷") << 5 << QRect(80, 192, 75, 25) << "÷" << 12;
  QTest::newRow("Button6 AC") << 6 << QRect(168, 200, 73, 25) << "AC" << 12;
  QTest::newRow("Button7 7") << 7 << QRect(8, 48, 75, 25) << "7" << 12;
  QTest::newRow("Button8 8") << 8 << QRect(88, 48, 75, 25) << "8" << 12;
  QTest::newRow("Button9 9") << 9 << QRect(168, 48, 75, 25) << "9" << 12;
  QTest::newRow("Button10 4") << 10 << QRect(8, 72, 75, 25) << "4" << 12;
  QTest::newRow("Button11 5") << 11 << QRect(88, 72, 75, 25) << "5" << 12;
  QTest::newRow("Button12 6") << 12 << QRect(168, 72, 75, 25) << "6" << 12;
  QTest::newRow("Button13 1") << 13 << QRect(8, 96, 75, 25) << "1" << 12;
  QTest::newRow("Button14 2") << 14 << QRect(88, 96, 75, 25) << "2" << 12;
  QTest::newRow("Button15 3") << 15 << QRect(168, 96, 75, 25) << "3" << 12;
  QTest::newRow("Button16 0") << 16 << QRect(8, 120, 153, 25) << "0" << 12;
  QTest::newRow("Button17 .") << 17 << QRect(168, 120, 75, 25) << "." << 12;
}

void TestForm1::controlsHaveTheirDesignedGeometryCaptionAndFont() {
  QFETCH(int, index);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(int, font_pixels);

  QWidget* control = Controls().at(index);
  QCOMPARE(control->parentWidget(), form.get());
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->font().pixelSize(), font_pixels);
  QVERIFY(control->isVisible());
  QVERIFY(control->isEnabled());
  if (auto* key = dynamic_cast<TButton*>(control)) {
    QCOMPARE(key->Caption(), caption);
    // The caption agrees with the engine's name for the key in that place.
    QCOMPARE(caption, QString::fromUtf8(calc::kKeyCaptions[index - 1].utf8));
    QVERIFY(!key->isDefault());
    QVERIFY(key->shortcut().isEmpty());
  } else {
    QCOMPARE(form->Edit1->MaxLength(), 13);
    QVERIFY(!form->Edit1->isReadOnly());
    QCOMPARE(form->Edit1->echoMode(), QLineEdit::Normal);
  }
}

// ctest runs this once more on an X server at 120 pixels per inch.
void TestForm1::layoutFollowsTheScreenResolution() {
  const int pixels_per_inch = qRound(form->screen()->logicalDotsPerInchY());
  QCOMPARE(pixels_per_inch, qEnvironmentVariableIsSet("EXPECTED_PIXELS_PER_INCH")
                                ? qEnvironmentVariableIntValue("EXPECTED_PIXELS_PER_INCH")
                                : 96);
  const LayoutScale scale(pixels_per_inch);
  QCOMPARE(form->font().pixelSize(), scale.TextHeight());
  QCOMPARE(form->Button1->font().pixelSize(), scale(19));
  QCOMPARE(form->Button3->font().pixelSize(), scale.TextHeight());
  // Positions as if nothing were scrolled: the focused display may not fit.
  const QPoint scrolled(form->HorizontalScrollBar()->value(), form->VerticalScrollBar()->value());
  QCOMPARE(form->Edit1->geometry().translated(scrolled),
           QRect(scale(56), scale(16), scale(153), scale(20)));
  QCOMPARE(form->Button16->geometry().translated(scrolled),
           QRect(scale(8), scale(120), scale(153), scale(25)));
  QCOMPARE(form->Button6->geometry().translated(scrolled),
           QRect(scale(168), scale(200), scale(73), scale(25)));
  // The window keeps its designed size; scroll bars make up for the rest.
  QCOMPARE(form->size(), QSize(252, 236));
  QCOMPARE(form->HorizontalScrollBar()->isVisible(), scale(243) > 252);
}

void TestForm1::tabOrderFollowsTheTableAndWraps() {
  const QList<QWidget*> controls = Controls();
  QWidget* current = form->Edit1;
  for (int step = 1; step <= controls.size(); ++step) {
    do current = current->nextInFocusChain();
    while (!(current->focusPolicy() & Qt::TabFocus));
    QCOMPARE(current, controls.at(step % controls.size()));
  }
}

void TestForm1::startsEmptyFocusedAndZeroed() {
  QCOMPARE(form->Edit1->text(), QString());
  QCOMPARE(Focus(), form->Edit1);
  const calc::Calculator& registers = form->Registers();
  QCOMPARE(std::bit_cast<std::uint64_t>(registers.Accumulator), 0u);
  QCOMPARE(std::bit_cast<std::uint64_t>(registers.PendingOp), 0u);
  QCOMPARE(std::bit_cast<std::uint64_t>(registers.EntryValue), 0u);
  QCOMPARE(std::bit_cast<std::uint64_t>(registers.PointState), 0u);
  for (QWidget* control : Controls())
    if (auto* key = dynamic_cast<TButton*>(control)) QVERIFY(!key->isDefault());
}

void TestForm1::windowIsInTheButtonFaceColour() {
  QVERIFY(form->autoFillBackground());
  QCOMPARE(form->palette().color(QPalette::Window),
           QApplication::palette().color(QPalette::Button));
  const QImage picture = form->grab().toImage();
  QCOMPARE(picture.pixelColor(2, 2), QApplication::palette().color(QPalette::Button));
}

void TestForm1::designFontIsAskedForByNameAndStoodInFor() {
  const QString design = QStringLiteral("ＭＳ Ｐゴシック");
  QCOMPARE(design.size(), 8);
  QCOMPARE(AnsiFromQString(design).Length(), 15);
  QCOMPARE(form->font().family(), design);
  QCOMPARE(form->Button1->font().family(), design);
  if (!QFontDatabase::hasFamily(design))
    QCOMPARE(QFontInfo(form->font()).family(), QStringLiteral("IPAPGothic"));
}

// The controls reach to 243 x 225 pixels.
void TestForm1::scrollBarsAppearWhenTheWindowIsTooSmall_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("vertical");
  QTest::newRow("as designed") << QSize(252, 236) << false << false;
  QTest::newRow("exactly the controls") << QSize(243, 225) << false << false;
  QTest::newRow("too narrow") << QSize(200, 400) << true << false;
  QTest::newRow("too low") << QSize(400, 150) << false << true;
  QTest::newRow("too small") << QSize(120, 100) << true << true;
}

void TestForm1::scrollBarsAppearWhenTheWindowIsTooSmall() {
  QFETCH(QSize, client);
  QFETCH(bool, horizontal);
  QFETCH(bool, vertical);
  form->resize(client);
  QScrollBar* across = form->HorizontalScrollBar();
  QScrollBar* down = form->VerticalScrollBar();
  QCOMPARE(across->isVisible(), horizontal);
  QCOMPARE(down->isVisible(), vertical);
  const int view_width = client.width() - (vertical ? down->width() : 0);
  const int view_height = client.height() - (horizontal ? across->height() : 0);
  if (horizontal) QCOMPARE(across->maximum(), 243 - view_width);
  if (vertical) QCOMPARE(down->maximum(), 225 - view_height);

  // Scrolled all the way, the rightmost key ("9") and the lowest ("AC") end
  // where the view ends.
  across->setValue(across->maximum());
  down->setValue(down->maximum());
  if (horizontal) QCOMPARE(form->Button9->geometry().right() + 1, view_width);
  if (vertical) QCOMPARE(form->Button6->geometry().bottom() + 1, view_height);

  // Back at the designed size, everything is where it was designed.
  form->resize(252, 236);
  QVERIFY(!across->isVisible() && !down->isVisible());
  QCOMPARE(form->Button6->geometry(), QRect(168, 200, 73, 25));
  QCOMPARE(form->Edit1->geometry(), QRect(56, 16, 153, 20));
}

void TestForm1::focusScrollsTheControlIntoView() {
  form->resize(120, 100);
  const QRect view(0, 0, 120 - form->VerticalScrollBar()->width(),
                   100 - form->HorizontalScrollBar()->height());
  for (QWidget* control : {static_cast<QWidget*>(form->Button6), static_cast<QWidget*>(form->Edit1),
                           static_cast<QWidget*>(form->Button17)}) {
    control->setFocus(Qt::TabFocusReason);
    const QRect place = control->geometry();
    QVERIFY2(view.contains(place.topLeft()), qPrintable(control->objectName()));
    if (place.width() <= view.width()) QVERIFY(view.contains(place));
  }
}

// Seeded random sessions of clicks and typing, each step compared with the
// engine behind the window without a screen: display, registers, focus on the
// display, and the boxes shown.
void TestForm1::keysAndTypingMatchTheEngine_data() {
  QTest::addColumn<unsigned>("seed");
  for (unsigned seed : {1u, 2u, 3u, 4u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

void TestForm1::keysAndTypingMatchTheEngine() {
  QFETCH(unsigned, seed);
  struct ExpectedBox {
    QString kind;
    QString text;
  };
  QList<ExpectedBox> expected_boxes;
  calc::HeadlessWindow engine([&](calc::HeadlessWindow::BoxKind kind, const calc::AnsiString& text) {
    expected_boxes << ExpectedBox{kind == calc::HeadlessWindow::BoxKind::Error
                                      ? QStringLiteral("error box")
                                      : QStringLiteral("message dialog"),
                                  QStringFromAnsi(text)};
  });

  const QList<TButton*> keys = {form->Button1,  form->Button2,  form->Button3,  form->Button4,
                                form->Button5,  form->Button6,  form->Button7,  form->Button8,
                                form->Button9,  form->Button10, form->Button11, form->Button12,
                                form->Button13, form->Button14, form->Button15, form->Button16,
                                form->Button17};
  const QStringList pieces = {"1", "0", "5", ".", "e", "9", "-", "+", " ", "x", "１", "€", "3"};
  std::mt19937 random(seed);
  for (int step = 0; step < 150; ++step) {
    QString action;
    if (random() % 5 != 0) {
      const int index = static_cast<int>(random() % keys.size());
      action = "click " + keys[index]->Caption();
      Click(keys[index]);
      engine.Click(calc::kKeyCaptions[index].key);
    } else {
      QString typed;
      for (int length = static_cast<int>(random() % 16); length > 0; --length)
        typed += pieces[static_cast<int>(random() % pieces.size())];
      action = "type " + typed;
      ReplaceDisplayByTyping(typed);
      engine.Type(AnsiFromQString(typed).bytes());
    }
    const QByteArray where = QStringLiteral("step %1, %2").arg(step).arg(action).toUtf8();
    QVERIFY2(form->DisplayText() == engine.DisplayText(), where);
    const calc::Calculator& mine = form->Registers();
    const calc::Calculator& theirs = engine.calculator();
    QVERIFY2(std::bit_cast<std::uint64_t>(mine.Accumulator) ==
                 std::bit_cast<std::uint64_t>(theirs.Accumulator), where);
    QVERIFY2(mine.PendingOp == theirs.PendingOp, where);
    QVERIFY2(mine.EntryValue == theirs.EntryValue, where);
    QVERIFY2(mine.PointState == theirs.PointState, where);
    QVERIFY2((Focus() == form->Edit1) == engine.DisplayFocused(), where);
    const QList<ModalBoxes::Box> shown = boxes->Take();
    QVERIFY2(shown.size() == expected_boxes.size(), where);
    for (int i = 0; i < shown.size(); ++i) {
      QVERIFY2(shown[i].kind == expected_boxes[i].kind, where);
      QVERIFY2(shown[i].text == expected_boxes[i].text, where);
    }
    expected_boxes.clear();
  }
}

DENTAKU_UI_TEST_MAIN(TestForm1)
#include "tst_form1.moc"
