// Form1: its layout as loaded, and every key and the display's exit wired to
// the calculator, checked against the engine behind a window without a screen.
#include <bit>
#include <cstdint>
#include <optional>
#include <random>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScrollBar>

#include "calc/engine/headless_window.h"
#include "calc/engine/keys.h"
#include "calc/runtime/error_texts.h"
#include "calculator/design_font.h"
#include "calculator/layout_scale.h"
#include "class_library/cp932_text.h"
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

namespace {

// One control as the build's layout file has it (form1_layout_table, from the
// program's table), which the tests that work the window from outside click by.
struct DesignedControl {
  QString name;
  QRect geometry;  // at 96 pixels per inch
  QString caption;
  int own_font_height = 0;  // 0: the window's font
  std::optional<calc::Key> key;
};

// The key that the replay scripts name `name`; "none" is no key. Sets `ok`
// to false for a name that is no key.
std::optional<calc::Key> KeyNamed(const QString& name, bool& ok) {
  if (name == u"none") return std::nullopt;
  const std::optional<calc::Key> key = calc::KeyFromCaption(name.toStdString());
  ok = ok && key.has_value();
  return key;
}

// How the engine names `key` (its UTF-8 caption), "none" for no key.
QString KeyName(std::optional<calc::Key> key) {
  return key ? QString::fromUtf8(calc::CaptionOfKey(*key)) : QStringLiteral("none");
}

// The layout file's rows and window, or the reason it cannot be read.
QString ReadDesign(const QString& path, QList<DesignedControl>& design, QRect& window) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return path + ": " + file.errorString();
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = text.split(u'\n');
  for (int number = 1; number <= lines.size(); ++number) {
    const QString line = lines[number - 1].trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
    if (fields.size() == 5 && fields[0] == u"window") {
      window = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
      continue;
    }
    bool ok = fields.size() == 8;
    if (ok) {
      DesignedControl control;
      control.name = fields[0];
      int figures[4];
      for (int i = 0; i < 4; ++i) {
        bool figure_ok = false;
        figures[i] = fields[1 + i].toInt(&figure_ok);
        ok = ok && figure_ok;
      }
      control.geometry = QRect(figures[0], figures[1], figures[2], figures[3]);
      control.caption = fields[5] == u"none" ? QString() : fields[5];
      if (fields[6] != u"window") {
        bool font_ok = false;
        control.own_font_height = fields[6].toInt(&font_ok);
        ok = ok && font_ok && control.own_font_height > 0;
      }
      control.key = KeyNamed(fields[7], ok);
      design << control;
    }
    if (!ok) return QStringLiteral("%1:%2: not a control: %3").arg(path).arg(number).arg(line);
  }
  if (design.isEmpty()) return path + ": no controls";
  if (window.isEmpty()) return path + ": no window";
  return QString();
}

}  // namespace

class TestForm1 : public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString error = ReadDesign(QStringLiteral(DENTAKU_FORM1_LAYOUT), design_, design_window_);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  void windowHasItsDesignedCaptionPlaceAndSize();
  void controlsHaveTheirDesignedGeometryCaptionAndFont_data();
  void controlsHaveTheirDesignedGeometryCaptionAndFont();
  void layoutFollowsTheScreenResolution();
  void tabOrderFollowsTheTableAndWraps();
  void startsEmptyFocusedAndZeroed();
  void windowIsInTheButtonFaceColour();
  void windowFontIsTheDesignFontOrItsStandIn();
  void scrollBarsAppearWhenTheWindowIsTooSmall_data();
  void scrollBarsAppearWhenTheWindowIsTooSmall();
  void focusScrollsTheControlIntoView();
  void keysAndTypingMatchTheEngine_data();
  void keysAndTypingMatchTheEngine();

 private:
  QList<QWidget*> Controls() const;
  // The design's font height for `control` at `scale`.
  static int FontPixels(const DesignedControl& control, const LayoutScale& scale) {
    return control.own_font_height != 0 ? scale(control.own_font_height) : scale.TextHeight();
  }

  QList<DesignedControl> design_;
  QRect design_window_;
};

QList<QWidget*> TestForm1::Controls() const {
  QList<QWidget*> controls;
  for (const Form1Control& row : TForm1::Layout()) controls << form->Control(row);
  return controls;
}

void TestForm1::windowHasItsDesignedCaptionPlaceAndSize() {
  QCOMPARE(form->windowTitle(), QStringLiteral("Form1"));
  const TBounds& bounds = TForm1::kBounds;
  QCOMPARE(form->pos(), QPoint(bounds.left, bounds.top));
  // The outer size less the frame on each side and the title bar.
  QCOMPARE(form->size(), QSize(bounds.width - 2 * TForm::kFrameWidth,
                               bounds.height - 2 * TForm::kFrameWidth - TForm::kTitleBarHeight));
  // What the tests that work the window from outside take it to be.
  QCOMPARE(QRect(form->pos(), form->size()), design_window_);
}

void TestForm1::controlsHaveTheirDesignedGeometryCaptionAndFont_data() {
  QTest::addColumn<int>("index");
  for (int index = 0; index < design_.size(); ++index) {
    const DesignedControl& control = design_[index];
    const QString caption = control.caption.isEmpty() ? QString() : u' ' + control.caption;
    QTest::newRow(qPrintable(control.name + caption)) << index;
  }
}

// The table is checked against the design, and the window against both: the
// table as read and the design's own figures.
void TestForm1::controlsHaveTheirDesignedGeometryCaptionAndFont() {
  QFETCH(int, index);
  const DesignedControl& designed = design_[index];
  QCOMPARE(TForm1::Layout().size(), static_cast<std::size_t>(design_.size()));
  const Form1Control& row = TForm1::Layout()[index];
  QCOMPARE(QString::fromUtf8(row.name), designed.name);
  QCOMPARE(QRect(row.left, row.top, row.width, row.height), designed.geometry);
  QCOMPARE(row.key ? QString::fromUtf8(calc::CaptionOfKey(*row.key)) : QString(), designed.caption);
  QCOMPARE(row.own_font_height, designed.own_font_height);
  QCOMPARE(KeyName(row.key), KeyName(designed.key));

  QWidget* control = form->Control(row);
  QCOMPARE(control->parentWidget(), form.get());
  QCOMPARE(control->geometry(), designed.geometry);
  QCOMPARE(control->font().pixelSize(), FontPixels(designed, LayoutScale(96)));
  QVERIFY(control->isVisible());
  QVERIFY(control->isEnabled());
  if (auto* key = dynamic_cast<TButton*>(control)) {
    QCOMPARE(key->Caption(), designed.caption);
    // The caption agrees with the engine's name for the key it stands for.
    QCOMPARE(key->Caption(), KeyName(row.key));
    QCOMPARE(form->KeyButton(*row.key), key);
    QVERIFY(!key->isDefault());
    QVERIFY(key->shortcut().isEmpty());
  } else {
    QCOMPARE(control, form->Edit1);
    QVERIFY(!row.key);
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
  for (int index = 0; index < design_.size(); ++index) {
    const DesignedControl& designed = design_[index];
    const QRect& at_96 = designed.geometry;
    QWidget* control = Controls().value(index);
    QVERIFY2(control != nullptr, qPrintable(designed.name));
    QCOMPARE(control->geometry().translated(scrolled),
             QRect(scale(at_96.x()), scale(at_96.y()), scale(at_96.width()), scale(at_96.height())));
    QCOMPARE(control->font().pixelSize(), FontPixels(designed, scale));
  }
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

void TestForm1::windowFontIsTheDesignFontOrItsStandIn() {
  const QString design = QStringLiteral("ＭＳ Ｐゴシック");
  QCOMPARE(design.size(), 8);
  QCOMPARE(AnsiFromQString(design).Length(), 15);
  // One family for the window and its keys, chosen once at start-up (the
  // glyphs it draws are compared with the design font's request by
  // ui.window_glyphs).
  QCOMPARE(form->font().family(), WindowFontFamily());
  QCOMPARE(form->Button1->font().family(), WindowFontFamily());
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
    calc::BoxKind kind;
    QString text;
  };
  QList<ExpectedBox> expected_boxes;
  calc::HeadlessWindow engine([&](calc::BoxKind kind, const calc::AnsiString& text) {
    expected_boxes << ExpectedBox{kind, QStringFromAnsi(text)};
  });

  QList<const Form1Control*> keys;
  for (const Form1Control& row : TForm1::Layout())
    if (row.button != nullptr) keys << &row;
  const QStringList pieces = {"1", "0", "5", ".", "e", "9", "-", "+", " ", "x", "１", "€", "3"};
  std::mt19937 random(seed);
  for (int step = 0; step < 150; ++step) {
    QString action;
    if (random() % 5 != 0) {
      const Form1Control& key = *keys[static_cast<int>(random() % keys.size())];
      TButton* button = form.get()->*key.button;
      action = "click " + button->Caption();
      Click(button);
      engine.Click(*key.key);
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
