// The program entry: the main window is created and shown, the event loop runs
// until it is closed, and the result is always 0; a form whose construction
// fails leaves its reference null.
#include "calc/runtime/exceptions.h"
#include "calculator/form1.h"
#include "calculator/win_main.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/platform_warnings.h"
#include "tests/support/ui_test_main.h"

namespace {

class FailingForm : public TForm {
 public:
  FailingForm() { throw calc::Exception("no window"); }
};

}  // namespace

class TestWinMain : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { DropOffscreenPlatformWarnings(); }
  void failedConstructionLeavesTheReferenceNull();
  void runsUntilTheMainWindowClosesAndReturnsZero();
};

void TestWinMain::failedConstructionLeavesTheReferenceNull() {
  FailingForm* failing = reinterpret_cast<FailingForm*>(this);  // anything but null
  QVERIFY_THROWS_EXCEPTION(calc::Exception, Application->CreateForm(failing));
  QVERIFY(failing == nullptr);
  QVERIFY(Application->MainForm() == nullptr);
}

// A calculation half done, then the window closed: no box, result 0.
void TestWinMain::runsUntilTheMainWindowClosesAndReturnsZero() {
  ModalBoxes boxes;
  bool closed = false;
  TForm* main_form = nullptr;
  QPoint place;
  QString caption, icon_text;
  QTimer poll;
  poll.setInterval(10);
  connect(&poll, &QTimer::timeout, [&] {
    if (Form1 == nullptr || !Form1->isActiveWindow() || closed) return;
    main_form = Application->MainForm();
    place = Form1->pos();
    caption = Form1->windowTitle();
    icon_text = Form1->windowIconText();
    QTest::mouseClick(Form1->Button13, Qt::LeftButton);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    closed = true;
    Form1->close();
  });
  poll.start();
  QCOMPARE(WinMain(), 0);
  QVERIFY(closed);
  QVERIFY(Form1 != nullptr);
  QCOMPARE(main_form, static_cast<TForm*>(Form1));
  QCOMPARE(place, QPoint(TForm1::kBounds.left, TForm1::kBounds.top));
  // The taskbar's label is the program's title; the caption stays the form's.
  QCOMPARE(caption, QStringLiteral("Form1"));
  QCOMPARE(icon_text, Application->Title());
  QCOMPARE(icon_text, QStringLiteral("tst_win_main"));
  QVERIFY(!Form1->isVisible());
  QCOMPARE(Form1->Registers().PendingOp, 1.0);
  QCOMPARE(boxes.Pending(), 0);
}

DENTAKU_UI_TEST_MAIN(TestWinMain)
#include "tst_win_main.moc"
