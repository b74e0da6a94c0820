// Form1's focus and keyboard: the display's exit runs when a key is pressed,
// before its click; Tab, Shift+Tab and the arrow keys walk the tab order; the
// focused key is the default button; what is selected when the display gets
// the focus; and what another window's activation leaves alone.
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

// Drives the calculator window with simulated mouse and key events, then reads back the focus,
// text, selection and registers. Many checks lean on one visible trace: leaving an empty display
// writes "0" into it, so "0" shows that the exit ran and an empty text shows that it did not.
// Tests reach controls by their index in the layout table, 0 for the display and 1 to 17 for the
// keys, or directly through the form's members. Where a test needs a particular text or focus, it
// sets that up before it sends the event under test.
class TestForm1Focus : public FormFixture {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each test function, and again around each row of a
  // data-driven one, so StartForm runs before every row.
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row.
  // Renaming only one of the two breaks the pairing, and QFETCH then finds no data.
  void exitRunsOnThePressAndTheClickOnTheRelease_data();
  void exitRunsOnThePressAndTheClickOnTheRelease();
  void releaseOutsideTheKeyRunsNoHandlerButKeepsTheFocus();
  void keyIgnoresAPressWhenTheExitKeepsTheFocus();
  void otherMouseButtonsNeitherFocusNorPressAKey();
  void tabAndShiftTabWalkTheTabOrderAndWrap_data();
  void tabAndShiftTabWalkTheTabOrderAndWrap();
  void tabWithCtrlOrAltMovesNothing_data();
  void tabWithCtrlOrAltMovesNothing();
  void arrowKeysMoveBetweenKeysAndIntoTheDisplay_data();
  void arrowKeysMoveBetweenKeysAndIntoTheDisplay();
  void arrowKeysStayInTheDisplay_data();
  void arrowKeysStayInTheDisplay();
  void displayTextIsSelectedUnlessClickedInto();
  void focusedKeyIsTheDefaultButton();
  void enterPressesTheFocusedKey_data();
  void enterPressesTheFocusedKey();
  void spacePressesTheFocusedKeyOnRelease();
  void enterAndEscInTheDisplayDoNothing_data();
  void enterAndEscInTheDisplayDoNothing();
  void typingWhileAKeyHasTheFocusDoesNothing();
  void anotherWindowTakingTheActivationRunsNoExit();
  void pressIntoTheInactiveWindowActivatesItFirst_data();
  void pressIntoTheInactiveWindowActivatesItFirst();

 private:
  // The controls in the layout table's order, which tst_form1 holds to the design.
  QList<QWidget*> TabOrder() const {
    QList<QWidget*> order;
    for (const Form1Control& row : TForm1::Layout()) order << form->Control(row);
    return order;
  }
  // Valid for 1 to 17 only. Index 0 is the display, which is no TButton, and the static_cast would
  // not notice.
  TButton* Key(int tab_index) const { return static_cast<TButton*>(TabOrder().at(tab_index)); }
  // Also true for an empty display, since both strings are then empty. Callers that mean a visible
  // selection check hasSelectedText() as well.
  bool AllSelected() const {
    return form->Edit1->selectedText() == form->Edit1->text();
  }
};

// Right after start the display is empty and focused.
void TestForm1Focus::exitRunsOnThePressAndTheClickOnTheRelease_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("after_release");
  QTest::addColumn<bool>("display_focused_after");
  // Each row starts from the empty display. For "5" the press turns the empty text into "0" and
  // the release replaces that with "5". "+" keeps the "0" but hands the focus back to the display,
  // hence the true in its last column.
  QTest::newRow("5") << 11 << "5" << false;
  QTest::newRow("+") << 1 << "0" << true;
  QTest::newRow(".") << 17 << "0." << false;
  QTest::newRow("=") << 2 << "0" << false;
}

void TestForm1Focus::exitRunsOnThePressAndTheClickOnTheRelease() {
  QFETCH(int, key);
  QFETCH(QString, after_release);
  QFETCH(bool, display_focused_after);

  TButton* pressed = Key(key);
  QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->rect().center());
  // The exit has filled in the "0", while the zero registers below show that the key's own handler
  // is still to come. After "+", for instance, PendingOp would be 1.
  QCOMPARE(form->Edit1->text(), QStringLiteral("0"));
  QCOMPARE(Focus(), pressed);
  QVERIFY(pressed->isDown());
  QCOMPARE(form->Registers().EntryValue, 0.0);
  QCOMPARE(form->Registers().PendingOp, 0.0);

  QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
  QCOMPARE(form->Edit1->text(), after_release);
  QCOMPARE(Focus() == form->Edit1, display_focused_after);
  QVERIFY(!pressed->isDown());
}

void TestForm1Focus::releaseOutsideTheKeyRunsNoHandlerButKeepsTheFocus() {
  TButton* five = form->Button11;
  QTest::mousePress(five, Qt::LeftButton, {}, five->rect().center());
  // The point lies left of the key and below it, so Qt lets the button up without a click. The "0"
  // from the exit stays, where a click would have made it "5".
  QTest::mouseRelease(five, Qt::LeftButton, {}, QPoint(-30, five->height() + 30));
  QCOMPARE(form->Edit1->text(), QStringLiteral("0"));
  QCOMPARE(Focus(), five);
  QCOMPARE(form->Registers().EntryValue, 0.0);
  QVERIFY(!five->isDown());
}

// The calculator's own exit never does this; the key must not act on a press
// that left the focus elsewhere.
void TestForm1Focus::keyIgnoresAPressWhenTheExitKeepsTheFocus() {
  int exits = 0;
  // This replaces the form's own exit handler, so nothing writes "0" and the text stays empty. The
  // count of 1 also shows that taking the focus back from inside the exit does not run the exit a
  // second time.
  form->Edit1->OnExit = [&](TObject*) {
    ++exits;
    form->Edit1->SetFocus();
  };
  Click(form->Button11);
  QCOMPARE(exits, 1);
  QCOMPARE(Focus(), form->Edit1);
  QCOMPARE(form->Edit1->text(), QString());
  QVERIFY(!form->Button11->isDown());
}

void TestForm1Focus::otherMouseButtonsNeitherFocusNorPressAKey() {
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    // Must come before the click. Each call covers one message, so it is repeated for each button,
    // and Qt Test fails the test if the expected warning does not appear. The warning itself shows
    // that the key declined the press.
    QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MousePress\" not accepted by receiving widget");
    QTest::mouseClick(form->Button11, button, {}, form->Button11->rect().center());
    QCOMPARE(Focus(), form->Edit1);
    // Still empty, not "0": the display was never left.
    QCOMPARE(form->Edit1->text(), QString());
  }
}

void TestForm1Focus::tabAndShiftTabWalkTheTabOrderAndWrap_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<bool>("backwards");
  QTest::addColumn<int>("to");
  QTest::newRow("display, Tab") << 0 << false << 1;
  // There are 18 stops, 0 to 17, so going back from 0 lands on 17 and going forward from 17 lands
  // on 0.
  QTest::newRow("display, Shift+Tab") << 0 << true << 17;
  QTest::newRow("+, Tab") << 1 << false << 2;
  QTest::newRow("+, Shift+Tab") << 1 << true << 0;
  QTest::newRow("AC, Tab") << 6 << false << 7;
  QTest::newRow("7, Shift+Tab") << 7 << true << 6;
  QTest::newRow("., Tab") << 17 << false << 0;
  QTest::newRow("., Shift+Tab") << 17 << true << 16;
}

void TestForm1Focus::tabAndShiftTabWalkTheTabOrderAndWrap() {
  QFETCH(int, from);
  QFETCH(bool, backwards);
  QFETCH(int, to);

  TabOrder().at(from)->setFocus(Qt::OtherFocusReason);
  // Set after the focus has moved, because leaving the empty display writes "0", which this
  // overwrites. Starting from the display, the text stays empty so that the exit leaves its mark.
  // Otherwise "12" gives the display something to select when Tab arrives there.
  form->Edit1->setText(from == 0 ? QString() : QStringLiteral("12"));
  Press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
  QCOMPARE(Focus(), TabOrder().at(to));
  if (from == 0) {
    QCOMPARE(form->Edit1->text(), QStringLiteral("0"));  // the exit ran
    QCOMPARE(form->Registers().PendingOp, 0.0);          // the key did not
  }
  if (to == 0) QVERIFY(AllSelected() && form->Edit1->hasSelectedText());
}

void TestForm1Focus::tabWithCtrlOrAltMovesNothing_data() {
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Ctrl+Tab") << int(Qt::ControlModifier);
  QTest::newRow("Alt+Tab") << int(Qt::AltModifier);
}

void TestForm1Focus::tabWithCtrlOrAltMovesNothing() {
  QFETCH(int, modifiers);
  // A key in the middle of the order is used, so a step either way would show as a different
  // focus.
  form->Button8->setFocus(Qt::OtherFocusReason);
  Press(Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(Focus(), form->Button8);
}

void TestForm1Focus::arrowKeysMoveBetweenKeysAndIntoTheDisplay_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("arrow");
  QTest::addColumn<int>("to");
  QTest::newRow("+, Left") << 1 << int(Qt::Key_Left) << 0;
  QTest::newRow("+, Up") << 1 << int(Qt::Key_Up) << 0;
  QTest::newRow("+, Right") << 1 << int(Qt::Key_Right) << 2;
  QTest::newRow("÷, Down") << 5 << int(Qt::Key_Down) << 6;
  QTest::newRow("÷, Up") << 5 << int(Qt::Key_Up) << 4;
  QTest::newRow("., Right") << 17 << int(Qt::Key_Right) << 0;
  QTest::newRow("., Down") << 17 << int(Qt::Key_Down) << 0;
  QTest::newRow("., Left") << 17 << int(Qt::Key_Left) << 16;
}

void TestForm1Focus::arrowKeysMoveBetweenKeysAndIntoTheDisplay() {
  QFETCH(int, from);
  QFETCH(int, arrow);
  QFETCH(int, to);

  // Set before the focus moves, so that the exit meets "12" and not an empty display, and the rows
  // that end in the display have text to select.
  form->Edit1->setText(QStringLiteral("12"));
  TabOrder().at(from)->setFocus(Qt::OtherFocusReason);
  Press(arrow);
  QCOMPARE(Focus(), TabOrder().at(to));
  if (to == 0) QVERIFY(AllSelected() && form->Edit1->hasSelectedText());

  // With Alt the arrow keys move nothing.
  Press(Qt::Key_Tab);
  QWidget* before = Focus();
  // Tab has moved one stop past `to`, so only a `to` of 17 would wrap to the display and skip this
  // check. The rows end at 0, 2, 4, 6 and 16, so the check runs on keys 1, 3, 5, 7 and 17.
  if (before != form->Edit1) {
    Press(arrow, Qt::AltModifier);
    QCOMPARE(Focus(), before);
  }
}

void TestForm1Focus::arrowKeysStayInTheDisplay_data() {
  QTest::addColumn<int>("arrow");
  QTest::addColumn<int>("caret_before");
  // In "12" the caret positions 0 and 2 are the two ends, where Left and Right have no character
  // left to pass. These are the cases in which an arrow might leave the display.
  QTest::newRow("Left at the start") << int(Qt::Key_Left) << 0;
  QTest::newRow("Right at the end") << int(Qt::Key_Right) << 2;
  QTest::newRow("Up") << int(Qt::Key_Up) << 1;
  QTest::newRow("Down") << int(Qt::Key_Down) << 1;
}

void TestForm1Focus::arrowKeysStayInTheDisplay() {
  QFETCH(int, arrow);
  QFETCH(int, caret_before);
  form->Edit1->setText(QStringLiteral("12"));
  // Has to follow setText, which puts the caret at the end of the new text.
  form->Edit1->setCursorPosition(caret_before);
  Press(arrow);
  QCOMPARE(Focus(), form->Edit1);
  QCOMPARE(form->Edit1->text(), QStringLiteral("12"));
}

void TestForm1Focus::displayTextIsSelectedUnlessClickedInto() {
  // "+" gives the focus back with the whole text selected: typing replaces it.
  Click(form->Button13);
  // Digits append while a key has the focus: "1" and then "2" make the "12" that "+" leaves
  // selected.
  Click(form->Button14);
  Click(form->Button1);
  QCOMPARE(Focus(), form->Edit1);
  QCOMPARE(form->Edit1->selectedText(), QStringLiteral("12"));
  Type(QStringLiteral("7"));
  QCOMPARE(form->Edit1->text(), QStringLiteral("7"));

  // A click into the display only places the caret.
  Click(form->Button2);
  // 12 is still waiting for its addition and 7 was typed over it, so "=" gives 19. The focus is
  // now on the "=" key, which makes the next click a real entry into the display.
  QCOMPARE(form->Edit1->text(), QStringLiteral("19"));
  QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, form->Edit1->rect().center());
  QCOMPARE(Focus(), form->Edit1);
  QVERIFY(!form->Edit1->hasSelectedText());
}

void TestForm1Focus::focusedKeyIsTheDefaultButton() {
  // Starts at 1 because index 0 is the display. Each pass compares all 17 keys, so a key that
  // stayed the default after losing the focus would be caught.
  for (int index = 1; index <= 17; ++index) {
    Key(index)->setFocus(Qt::OtherFocusReason);
    for (int other = 1; other <= 17; ++other) QCOMPARE(Key(other)->isDefault(), other == index);
  }
  // "AC" gives the focus to the display: no key is the default any more.
  Click(form->Button6);
  QCOMPARE(Focus(), form->Edit1);
  for (int other = 1; other <= 17; ++other) QVERIFY(!Key(other)->isDefault());
}

void TestForm1Focus::enterPressesTheFocusedKey_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("display");
  // The test first clicks "1", which shows "1" and keeps the focus on that key. An Enter that
  // presses it again gives "11", and one that is ignored leaves "1".
  QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "11";
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "11";
  QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "1";
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << "1";
  QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << "1";
  QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "1";
}

void TestForm1Focus::enterPressesTheFocusedKey() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, display);
  Click(form->Button13);
  Press(key, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(form->Edit1->text(), display);
  QCOMPARE(Focus(), form->Button13);
}

void TestForm1Focus::spacePressesTheFocusedKeyOnRelease() {
  Click(form->Button13);
  QTest::keyPress(form->Button13, Qt::Key_Space);
  QVERIFY(form->Button13->isDown());
  // Space only holds the key down. The second "1" is added on the release, as with the mouse.
  QCOMPARE(form->Edit1->text(), QStringLiteral("1"));
  QTest::keyRelease(form->Button13, Qt::Key_Space);
  QCOMPARE(form->Edit1->text(), QStringLiteral("11"));
}

void TestForm1Focus::enterAndEscInTheDisplayDoNothing_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestForm1Focus::enterAndEscInTheDisplayDoNothing() {
  QFETCH(int, key);
  Click(form->Button15);  // 3
  Click(form->Button1);   // + : the display has the focus, "3" selected
  Press(key);
  QCOMPARE(Focus(), form->Edit1);
  QCOMPARE(form->Edit1->text(), QStringLiteral("3"));
  QCOMPARE(form->Edit1->selectedText(), QStringLiteral("3"));
  // "+" has already stored 3 and its pending operation. Unchanged values after the key press show
  // that neither "+" nor another key was pressed by it.
  QCOMPARE(form->Registers().PendingOp, 1.0);
  QCOMPARE(form->Registers().Accumulator, 3.0);
  for (int index = 1; index <= 17; ++index) QVERIFY(!Key(index)->isDefault());
}

void TestForm1Focus::typingWhileAKeyHasTheFocusDoesNothing() {
  Click(form->Button13);
  Type(QStringLiteral("7a"));
  QCOMPARE(form->Edit1->text(), QStringLiteral("1"));
  QCOMPARE(Focus(), form->Button13);
}

void TestForm1Focus::anotherWindowTakingTheActivationRunsNoExit() {
  QWidget other;
  other.setGeometry(500, 400, 100, 100);
  other.show();
  other.activateWindow();
  // Activation is settled by the window system some time after the request. Without this wait the
  // checks below could pass before the form had lost it.
  QVERIFY(QTest::qWaitForWindowActive(&other));
  // An exit would have turned the empty text into "0".
  QCOMPARE(form->Edit1->text(), QString());

  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  QCOMPARE(Focus(), form->Edit1);
  QCOMPARE(form->Edit1->text(), QString());

  // A key keeps the focus across the same round trip, and its default look.
  Click(form->Button9);
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  QCOMPARE(Focus(), form->Button9);
  QVERIFY(form->Button9->isDefault());
  QCOMPARE(form->Edit1->text(), QStringLiteral("9"));
}

// Another window is active and the display, empty, is the window's focus:
// the press activates the window, then moves the focus, so the exit runs.
void TestForm1Focus::pressIntoTheInactiveWindowActivatesItFirst_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("display");
  QTest::addColumn<bool>("display_focused_after");
  // The same results as in a window that is already active: the exit writes "0", then "5" replaces
  // it, or "+" keeps it and returns the focus to the display.
  QTest::newRow("5") << 11 << "5" << false;
  QTest::newRow("+") << 1 << "0" << true;
}

void TestForm1Focus::pressIntoTheInactiveWindowActivatesItFirst() {
  QFETCH(int, key);
  QFETCH(QString, display);
  QFETCH(bool, display_focused_after);
  QWidget other;
  other.setGeometry(500, 400, 100, 100);
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));

  // Sent without activating the form first, since bringing it to the front is part of what the
  // press has to do.
  Click(Key(key));
  QVERIFY(form->isActiveWindow());
  QCOMPARE(form->Edit1->text(), display);
  QCOMPARE(Focus() == form->Edit1, display_focused_after);
  QCOMPARE(boxes->Pending(), 0);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header; the generated code needs the class definition above it.
DENTAKU_UI_TEST_MAIN(TestForm1Focus)
#include "tst_form1_focus.moc"
