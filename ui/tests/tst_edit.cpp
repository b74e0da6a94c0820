// TEdit: code page 932 text, the input limit that binds typing and pasting
// only, and the focus rules of the display.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QSet>

#include "calc/engine/calculator.h"
#include "calc/runtime/cp932.h"
#include "class_library/button.h"
#include "class_library/cp932_text.h"
#include "class_library/edit.h"
#include "class_library/form.h"
#include "class_library/invalid_operation.h"
#include "tests/support/platform_warnings.h"
#include "tests/support/ui_test_main.h"

// The tests run on a bare form with one edit box and one button, the button being there to take
// the focus away. QtTest calls init and cleanup around each test and each data row, so text, undo
// history and handlers start afresh every time.
class TestEdit : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void textIsCodePage932_data();
  void textIsCodePage932();
  void settingTheSameTextChangesNothing();
  void programTextIsNeverCut();
  void typingAndPastingStopAtTheLimit_data();
  void typingAndPastingStopAtTheLimit();
  void contextMenuPastesWithinTheLimit();
  void dropsAreRefused();
  void setFocusSelectsAllAndAClickSelectsNothing();
  void setFocusFailsInAHiddenWindow();
  void exitRunsOnlyWhenTheFocusGoesToAnotherControl();
  void undoAndRedoGiveBackOnlyHeldTexts_data();
  void undoAndRedoGiveBackOnlyHeldTexts();
  void inputMethodCommitsAreReportedOnce_data();
  void inputMethodCommitsAreReportedOnce();

 private:
  static void TypeText(QWidget* target, const QString& text);

  // The form is the only one of the three that is deleted explicitly; edit and key are plain
  // pointers to controls created on it by init, and must not be used once cleanup has run.
  std::unique_ptr<TForm> window;
  TEdit* edit = nullptr;
  TButton* key = nullptr;
};

void TestEdit::init() {
  // Called here and not in main because QtTest must already have put its own log handler in place;
  // the calls before later tests change nothing.
  DropOffscreenPlatformWarnings();
  window = std::make_unique<TForm>();
  window->SetBounds({100, 100, 300, 100});
  edit = new TEdit(window.get());
  edit->setGeometry(10, 10, 200, 20);
  edit->SetMaxLength(calc::kDisplayMaxBytes);
  key = new TButton(window.get());
  key->setGeometry(10, 40, 75, 25);
  window->Show();
  // Focus and key tests depend on an active window, so init waits for it before giving the box the
  // focus.
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // With a mouse reason QLineEdit does not select its text on getting the focus, as it does when
  // reached by Tab.
  edit->setFocus(Qt::MouseFocusReason);
}

void TestEdit::cleanup() { window.reset(); }

// Sends one key event per code point, not per UTF-16 unit, so that a character beyond 16 bits
// arrives whole with both its surrogates. The key code is unknown on purpose: only the event's
// text says what is typed.
void TestEdit::TypeText(QWidget* target, const QString& text) {
  for (const uint code_point : text.toUcs4()) {
    const char32_t ucs4 = code_point;
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString::fromUcs4(&ucs4, 1),
                        Qt::NoModifier);
  }
}

void TestEdit::textIsCodePage932_data() {
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ASCII") << "12.5e3" << QByteArray("12.5e3");
  // The literal is split because 'a' is a hex digit and would otherwise be taken into the \x50
  // escape.
  QTest::newRow("full-width digit") << "１a" << QByteArray("\x82\x50" "a");
  QTest::newRow("kanji") << "浮動" << QByteArray("\x95\x82\x93\xAE");
  QTest::newRow("half-width katakana") << "ｱ" << QByteArray("\xB1");
}

// Checks both directions: shown text to bytes, then bytes to shown text.
void TestEdit::textIsCodePage932() {
  QFETCH(QString, shown);
  QFETCH(QByteArray, bytes);
  edit->setText(shown);
  QCOMPARE(QByteArray::fromStdString(edit->Text().bytes()), bytes);
  // The box is emptied first, or the second half would pass on the text left by the first half
  // even if SetText did nothing.
  edit->setText(QString());
  edit->SetText(calc::AnsiString(bytes.toStdString()));
  QCOMPARE(edit->text(), shown);
}

// The selection is the witness: replacing the text would drop it, so "23" still being selected
// shows that the second SetText left the box alone. A different text does replace it, and the
// selection goes.
void TestEdit::settingTheSameTextChangesNothing() {
  edit->SetText("12345");
  edit->setSelection(1, 2);
  edit->SetText("12345");
  QCOMPARE(edit->selectedText(), QStringLiteral("23"));
  edit->SetText("123");
  QCOMPARE(edit->text(), QStringLiteral("123"));
  QVERIFY(!edit->hasSelectedText());
}

// The limit binds the user, not the program: 22 bytes go in whole although the limit is 13, and
// setting them must not raise the limit either.
void TestEdit::programTextIsNeverCut() {
  const calc::AnsiString long_text("-1.23456789012346E-300");
  edit->SetText(long_text);
  QCOMPARE(edit->Text(), long_text);
  QCOMPARE(edit->MaxLength(), calc::kDisplayMaxBytes);
  // Not even past the 32,767 characters a QLineEdit holds by default: the
  // digit keys can build such a text.
  const calc::AnsiString digits(std::string(40000, '7'));
  edit->SetText(digits);
  QCOMPARE(edit->Text(), digits);
}

// The limit is the display's 13 bytes of code page 932. `start` and `length` select part of
// the text first (-1: the caret at the end).
void TestEdit::typingAndPastingStopAtTheLimit_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("after");

  QTest::newRow("typing stops at 13") << "" << -1 << 0 << "type" << "12345678901234567" << "1234567890123";
  // Typing judges each key by itself: at 12 bytes the two-byte digit would make 14 and is refused,
  // but the 3 after it makes 13 and is taken.
  QTest::newRow("a double-byte character that does not fit is refused")
      << "123456789012" << -1 << 0 << "type" << "１3" << "1234567890123";
  // 11 bytes and 2 make exactly 13, so the full-width digit goes in and the 2 after it is refused.
  QTest::newRow("a double-byte character counts two")
      << "12345678901" << -1 << 0 << "type" << "１2" << "12345678901１";
  // The first key replaces the three selected bytes, leaving 10 and itself; b and c bring the text
  // to 13, and d is refused.
  QTest::newRow("typing over a selection") << "1234567890123" << 0 << 3 << "type" << "abcd"
                                           << "abc4567890123";
  // A text already past the limit is not trimmed by a refused key: all 20 bytes stay.
  QTest::newRow("a long program text can only shrink")
      << "12345678901234567890" << -1 << 0 << "type" << "9" << "12345678901234567890";
  // Removing 10 of the 20 bytes leaves 10, so three letters fit and the other three are refused.
  QTest::newRow("a long program text shrunk by a selection")
      << "12345678901234567890" << 0 << 10 << "type" << "abcdef" << "abc1234567890";
  QTest::newRow("a character outside code page 932 becomes ?") << "1" << -1 << 0 << "type"
                                                                << "€2" << "1?2";
  QTest::newRow("paste is cut to what fits") << "" << -1 << 0 << "paste" << "1234567890ABCDEF"
                                             << "1234567890ABC";
  // Unlike typing, a paste stops at the first character that does not fit: the a after it would
  // make 13 bytes but is not taken.
  QTest::newRow("paste cut before a double-byte character")
      << "123456789012" << -1 << 0 << "paste" << "１a" << "123456789012";
  QTest::newRow("paste with a double-byte character that fits")
      << "12345678901" << -1 << 0 << "paste" << "１２" << "12345678901１";
  QTest::newRow("paste takes the first line") << "" << -1 << 0 << "paste" << "12\n34" << "12";
  QTest::newRow("Shift+Insert pastes too") << "9" << -1 << 0 << "shift-insert"
                                           << "1234567890ABCDEF" << "91234567890AB";
  // 9 bytes and two full-width digits make 13; the third is cut off the commit.
  QTest::newRow("input method commit") << "123456789" << -1 << 0 << "input method" << "１２３"
                                       << "123456789１２";
  // Every key that types, whatever its modifiers or its character, keeps to
  // the limit and to code page 932.
  QTest::newRow("Alt+key at the limit") << "1234567890123" << -1 << 0 << "alt" << "4"
                                        << "1234567890123";
  QTest::newRow("AltGr+key at the limit") << "123456789012" << -1 << 0 << "altgr" << "１"
                                          << "123456789012";
  // Counted as one byte, the character would fit at 12; counted as two it makes 14 and is refused.
  QTest::newRow("a private-use character counts two")
      << "123456789012" << -1 << 0 << "type" << QString(QChar(0xE000)) << "123456789012";
  QTest::newRow("a format character at the limit")
      << "1234567890123" << -1 << 0 << "type" << QString(QChar(0x200B)) << "1234567890123";
  QTest::newRow("a character beyond 16 bits becomes ?") << "1" << -1 << 0 << "type"
                                                         << QString::fromUcs4(U"\U0001F600", 1)
                                                         << "1?";
  // No NUL or line break arrives by a key or an input method.
  QTest::newRow("a composed text loses its control characters")
      << "" << -1 << 0 << "composed" << QString::fromUtf16(u"1\n2\r3\0004", 7) << "1234";
  // An octal escape takes at most three digits, so \0005 is a NUL followed by 5. The explicit
  // length of 5 units is needed because a NUL would otherwise end the string.
  QTest::newRow("an input method's commit loses its control characters")
      << "9" << -1 << 0 << "input method" << QString::fromUtf16(u"4\r\n\0005", 5) << "945";
}

// Each row sets up a text, brings the input in by the route that `how` names and compares the
// whole result, so one table holds every route to the same limit.
void TestEdit::typingAndPastingStopAtTheLimit() {
  QFETCH(QString, before);
  QFETCH(int, start);
  QFETCH(int, length);
  QFETCH(QString, how);
  QFETCH(QString, input);
  QFETCH(QString, after);

  edit->setText(before);
  // Without a selection the caret stays where setText puts it, at the end.
  if (start >= 0) edit->setSelection(start, length);
  if (how == QLatin1String("type")) {
    TypeText(edit, input);
  } else if (how == QLatin1String("composed")) {
    // The whole text comes in one key event, as from a compose key, where "type" sends a key for
    // each character.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, input, Qt::NoModifier);
  } else if (how == QLatin1String("alt") || how == QLatin1String("altgr")) {
    // AltGr is sent as Ctrl and Alt together. Such a key still inserts its text, so it must not
    // get round the limit.
    const Qt::KeyboardModifiers modifiers =
        how == QLatin1String("alt") ? Qt::AltModifier : Qt::ControlModifier | Qt::AltModifier;
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, input, modifiers);
  } else if (how == QLatin1String("input method")) {
    QInputMethodEvent commit;
    commit.setCommitString(input);
    QApplication::sendEvent(edit, &commit);
  } else {
    QApplication::clipboard()->setText(input);
    // Any other `how` counts as a paste: "paste" by Ctrl+V, the rest by Shift+Insert, so a new
    // route needs its own branch above.
    if (how == QLatin1String("paste"))
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    else
      QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  }
  QCOMPARE(edit->text(), after);
}

// The menu's Paste is one more way in: 10 characters are there, so only abc of abcdef fits.
void TestEdit::contextMenuPastesWithinTheLimit() {
  edit->setText(QStringLiteral("1234567890"));
  QApplication::clipboard()->setText(QStringLiteral("abcdef"));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  // The menu has to open without blocking, or sendEvent would not return while it is open; it is
  // then found as the active popup.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QVERIFY(menu != nullptr);
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    QVERIFY2(action->menu() == nullptr, "no submenu inserts characters past the limit");
    // QLineEdit gives its Paste action this object name, which, unlike the caption, does not
    // change with the language.
    if (action->objectName() == QLatin1String("edit-paste")) paste = action;
  }
  QVERIFY(paste != nullptr);
  paste->trigger();
  menu->close();
  QCOMPARE(edit->text(), QStringLiteral("1234567890abc"));
}

// Qt delivers no drop to a widget that does not accept them, so dragged text cannot enter the box
// at all.
void TestEdit::dropsAreRefused() { QVERIFY(!edit->acceptDrops()); }

// The focus goes to the button before each half, so that SetFocus and then the click really bring
// it back; otherwise the checks would see a box that had it all along.
void TestEdit::setFocusSelectsAllAndAClickSelectsNothing() {
  edit->setText(QStringLiteral("123"));
  key->setFocus(Qt::OtherFocusReason);
  edit->SetFocus();
  QVERIFY(edit->hasFocus());
  QCOMPARE(edit->selectedText(), QStringLiteral("123"));

  key->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
  QVERIFY(edit->hasFocus());
  QVERIFY(!edit->hasSelectedText());
}

void TestEdit::setFocusFailsInAHiddenWindow() {
  window->hide();
  try {
    edit->SetFocus();
    // Reached only if SetFocus did not throw; without this line such a return would pass the test.
    QFAIL("SetFocus in a hidden window returned");
  } catch (const EInvalidOperation& error) {
    // The exception carries its message in code page 932, so it is converted to UTF-8 before the
    // comparison.
    QCOMPARE(QString::fromStdString(calc::Utf8FromCp932(error.Message.bytes())),
             QStringLiteral("無効/非表示ウィンドウにはフォーカスを設定できません"));
  }
}

// Going to another window and back takes the focus from the box and returns it, but must not count
// as an exit; Tab to the button in the same window must count once.
void TestEdit::exitRunsOnlyWhenTheFocusGoesToAnotherControl() {
  int exits = 0;
  edit->OnExit = [&](TObject* sender) {
    QCOMPARE(sender, edit);
    ++exits;
  };
  // A separate top-level window, so activating it takes the activation from the form without
  // moving the focus to another of the form's controls.
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QCOMPARE(exits, 0);
  QVERIFY(edit->hasFocus());

  QTest::keyClick(edit, Qt::Key_Tab);
  QCOMPARE(exits, 1);
  QVERIFY(key->hasFocus());
}


// Qt's line edit can come out of an undo or a redo with a selection that
// starts before the text (from -1), or, in an empty text, with the bounds of
// one that shows once something is inserted; a cut or an insertion then reads
// outside the text, and its undo brings back characters the box never held,
// a NUL among them. Each row is a sequence the edit-box fuzzer found: "type",
// "compose" (one key with a text) and "commit" (an input method's) bring the
// text after them; ^ is Ctrl, ^+ Ctrl+Shift, and a trailing *N repeats.
void TestEdit::undoAndRedoGiveBackOnlyHeldTexts_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::newRow("a redo, then a cut")
      << QStringList{"type 3",   "^Backspace", "compose ??????????", "^Z *4", "^+Z *6",
                     "^X",       "^Z"};
  QTest::newRow("a redo to the empty text, then an input method")
      << QStringList{"type 3", "^Z", "^Backspace", "^Z", "^+Z", "commit ?????", "commit ?????",
                     "^Z *3"};
  QTest::newRow("a redo that leaves the caret past the end")
      << QStringList{"set ",        "type in", "^Backspace", "commit 3", "Left",   "type ??",
                     "type ??\uE000s", "^A",   "Right",      "compose ???", "type ?", "Backspace",
                     "commit ??",   "^Z *4",   "^X",         "^+Z",       "compose ???????????"};
}

// Plays a row's steps and, after each repetition, checks that selection and caret lie within the
// text and that the text keeps to the limit. After an undo or redo the text must also be one that
// the box held before.
void TestEdit::undoAndRedoGiveBackOnlyHeldTexts() {
  QFETCH(QStringList, steps);
  edit->SetText(calc::AnsiString("\x07"));
  // The starting text counts as held, since undoing everything may lead back to it.
  QSet<QString> held{edit->text()};
  const auto modifiers = [](const QString& name) {
    // Ctrl+Shift is tested first because "^+" also begins with "^".
    if (name.startsWith(u"^+")) return Qt::ControlModifier | Qt::ShiftModifier;
    return name.startsWith(u'^') ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier;
  };
  for (const QString& step : steps) {
    const QString argument = step.section(u' ', 1);
    // "^Z *4" splits into the name ^Z and the argument *4, so the undo runs four times with the
    // checks after each. A step that types a text beginning with * would be taken for a repeat
    // too.
    const int times = argument.startsWith(u'*') ? argument.mid(1).toInt() : 1;
    const QString name = step.section(u' ', 0, 0);
    for (int i = 0; i < times; ++i) {
      if (name == u"type") {
        // Only the text after the last character is recorded as held: "type in" adds one text, not
        // two, and an undo that stopped between the letters would fail the check.
        TypeText(edit, argument);
      } else if (name == u"compose") {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, argument, Qt::NoModifier);
      } else if (name == u"commit") {
        QInputMethodEvent commit;
        commit.setCommitString(argument);
        QApplication::sendEvent(edit, &commit);
      } else if (name == u"set") {
        edit->SetText(AnsiFromQString(argument));
      } else {
        // Strips the modifier marks, two characters for "^+" and one for "^", so that "^+Z" leaves
        // Z and "Left" stays as it is.
        const QString key = name.mid(name.startsWith(u"^+") ? 2 : name.startsWith(u'^') ? 1 : 0);
        const int code = QKeySequence(key)[0].key();
        QVERIFY2(code != Qt::Key_unknown, qPrintable(step));
        QTest::keyClick(edit, static_cast<Qt::Key>(code), modifiers(name));
      }
      const QString where = step + QStringLiteral(": ") + edit->text();
      // selectionStart gives -1 when nothing is selected, which must not be mistaken for a
      // selection that starts before the text.
      const int start = edit->hasSelectedText() ? int(edit->selectionStart()) : 0;
      QVERIFY2(start >= 0 && start + edit->selectionLength() <= edit->text().size(),
               qPrintable(where + QStringLiteral(", a selection outside the text")));
      QVERIFY2(edit->cursorPosition() >= 0 && edit->cursorPosition() <= edit->text().size(),
               qPrintable(where + QStringLiteral(", the caret outside the text")));
      QVERIFY2(Cp932Length(edit->text()) <= calc::kDisplayMaxBytes, qPrintable(where));
      // Covers undo and redo, since both names end in Z. It must come before the insertion below,
      // or each text would find itself in the set.
      if (name.endsWith(u'Z')) QVERIFY2(held.contains(edit->text()), qPrintable(where));
      held << edit->text();
    }
  }
}

// What the input method's commit report runs on (the display's announcement
// hangs on it): each commit that changed the text, once, with the text it
// left; never composing alone, a commit that changed nothing, or typing.
void TestEdit::inputMethodCommitsAreReportedOnce_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QStringList>("steps");  // "preedit X", "commit X", "commit X|Y", "type X"
  QTest::addColumn<QStringList>("reported");
  QTest::newRow("composed, then committed")
      << "" << QStringList{"preedit 1", "preedit 12", "preedit １２", "commit １２"}
      << QStringList{"１２"};
  QTest::newRow("two commits")
      << "" << QStringList{"preedit 1", "commit 1", "preedit 2", "commit 2"}
      << QStringList{"1", "12"};
  // The first event commits 6 and starts composing 7. The report shows 56, without the 7, because
  // text() leaves out what is still being composed.
  QTest::newRow("a commit that opens the next composition")
      << "5" << QStringList{"commit 6|7", "commit 7"} << QStringList{"56", "567"};
  QTest::newRow("a composition given up") << "5" << QStringList{"preedit 1", "preedit "}
                                          << QStringList{};
  // The box is full, so the commit leaves the text as it was and no report is due.
  QTest::newRow("a commit the limit refuses")
      << "1234567890123" << QStringList{"preedit 4", "commit 4"} << QStringList{};
  // 11 bytes leave room for 2 and 3; the one report already shows the cut text.
  QTest::newRow("a commit cut to the limit")
      << "12345678901" << QStringList{"commit 234"} << QStringList{"1234567890123"};
  QTest::newRow("typing") << "" << QStringList{"type 12"} << QStringList{};
}

void TestEdit::inputMethodCommitsAreReportedOnce() {
  QFETCH(QString, before);
  QFETCH(QStringList, steps);
  QFETCH(QStringList, reported);
  edit->setText(before);
  edit->end(false);
  QStringList texts;
  edit->OnInputMethodCommit = [&](TObject* sender) {
    // Takes the text at the moment of the call, so a report made before the text changed would
    // show up as a wrong entry, and so would one with the wrong sender.
    texts << (sender == edit ? edit->text() : QStringLiteral("another sender"));
  };
  for (const QString& step : steps) {
    const QString name = step.section(u' ', 0, 0);
    const QString argument = step.section(u' ', 1);
    if (name == u"type") {
      TypeText(edit, argument);
      continue;
    }
    // "commit 6|7" composes 7 and commits 6; "commit 1" has no second part, so it ends the
    // composition with an empty one. For "preedit" the whole argument is composed and nothing is
    // committed.
    QInputMethodEvent event(name == u"preedit" ? argument : argument.section(u'|', 1), {});
    if (name == u"commit") event.setCommitString(argument.section(u'|', 0, 0));
    QApplication::sendEvent(edit, &event);
  }
  QCOMPARE(texts, reported);
  // Reporting a commit must not move the focus away from the box.
  QCOMPARE(QApplication::focusWidget(), edit);
}

DENTAKU_UI_TEST_MAIN(TestEdit)
#include "tst_edit.moc"
