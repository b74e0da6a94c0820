// The keys as Qt's AT-SPI bridge shows them to a screen reader: no key
// binding on any action of any key, focused (and so the default button) or
// not, where Qt's own interface gives a default button "Enter", which Orca 48
// speaks as the mnemonic "r" (DENTAKU_WITHOUT_QT_WORKAROUNDS shows that on
// the keys); otherwise what Qt's own interface for a push button gives, and
// the press action still presses the key.
#include <QAccessible>
#include <QPushButton>

#include "platform/qt_faults.h"
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

namespace {

// What Qt's AT-SPI bridge answers to GetKeyBinding for the action at
// `index`: the action's own bindings joined by ';', or else, where it has
// none, the object's accelerator text.
QString BridgeKeyBinding(QAccessibleInterface* accessible, int index) {
  QAccessibleActionInterface* actions = accessible->actionInterface();
  const QStringList bindings = actions->keyBindingsForAction(actions->actionNames().at(index));
  return bindings.isEmpty() ? accessible->text(QAccessible::Accelerator)
                            : bindings.join(QLatin1Char(';'));
}

QStringList BridgeKeyBindings(QAccessibleInterface* accessible) {
  QStringList bindings;
  for (int i = 0; i < accessible->actionInterface()->actionNames().size(); ++i)
    bindings << BridgeKeyBinding(accessible, i);
  return bindings;
}

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class TestAccessibleKeys : public FormFixture {
  Q_OBJECT

 private slots:
  void init() { StartForm(); }
  void cleanup() { EndForm(); }

  void qtGivesTheDefaultButtonEnterOnAnAction();
  void noKeyHasAKeyBinding();
  void keysReadAsQtReadsAPushButton();
  void pressActionPressesTheKey();

 private:
  // TButton has no Q_OBJECT of its own, which Qt 6.8's findChildren<T>
  // refuses at compile time: the keys are the push buttons that are TButtons.
  QList<TButton*> Keys() const {
    QList<TButton*> keys;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
      if (auto* key = dynamic_cast<TButton*>(button)) keys.append(key);
    }
    return keys;
  }
};

// The fault worked around: Qt's interface for a plain default push button
// gives "Enter" as the binding of its focus action, which Orca 48 reads as a
// mnemonic; Orca 43 reads the first action's alone, which has none.
void TestAccessibleKeys::qtGivesTheDefaultButtonEnterOnAnAction() {
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("="), &window);
  button->setDefault(true);
  window.show();
  QAccessibleInterface* accessible = Accessible(button);
  QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
  const QStringList bindings = BridgeKeyBindings(accessible);
  QVERIFY2(bindings.contains(QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText)),
           qPrintable(bindings.join(QLatin1Char('|'))));
  QCOMPARE(bindings.value(0), QString());
}

// With the workaround off, the fault itself: the focused key, and only it,
// offers "Enter".
void TestAccessibleKeys::noKeyHasAKeyBinding() {
  const QString enter = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
  const QList<TButton*> keys = Keys();
  QCOMPARE(keys.size(), 17);
  for (TButton* focused : keys) {
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    QVERIFY(focused->isDefault());
    for (TButton* key : keys) {
      QAccessibleInterface* accessible = Accessible(key);
      QVERIFY(accessible != nullptr && accessible->actionInterface() != nullptr);
      QCOMPARE(accessible->state().defaultButton, key == focused);
      const QStringList bindings = BridgeKeyBindings(accessible);
      const QByteArray row = (focused->text() + " focused, " + key->text() + ": " +
                              bindings.join(QLatin1Char('|'))).toUtf8();
      QCOMPARE(bindings.size(), 2);  // press, set focus
      if (QtWorkaroundsOff() && key == focused)
        QVERIFY2(bindings.contains(enter), row.constData());
      else
        QVERIFY2(bindings == QStringList(bindings.size(), QString()), row.constData());
    }
  }
  // A key's own shortcut, were it given one, is still its binding.
  TButton* key = keys.first();
  key->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Q));
  QCOMPARE(BridgeKeyBinding(Accessible(key), 0), QStringLiteral("Alt+Q"));
}

// Name, description, role, the states a screen reader reads and the actions
// with their descriptions are Qt's own for a push button of the same
// caption, names and focus.
void TestAccessibleKeys::keysReadAsQtReadsAPushButton() {
  QWidget window;
  auto* plain = new QPushButton(&window);
  window.show();
  for (TButton* key : Keys()) {
    for (const bool focused : {false, true}) {
      QWidget* focus = focused ? static_cast<QWidget*>(key) : form->Edit1;
      focus->setFocus();
      QTRY_COMPARE(key->hasFocus(), focused);
      plain->setText(key->text());
      plain->setAccessibleName(key->accessibleName());
      plain->setAccessibleDescription(key->accessibleDescription());
      plain->setFocusPolicy(key->focusPolicy());
      plain->setDefault(key->isDefault());
      QAccessibleInterface* ours = Accessible(key);
      QAccessibleInterface* qts = Accessible(plain);
      const QByteArray row = (key->text() + (focused ? " focused" : "")).toUtf8();
      QVERIFY2(!ours->text(QAccessible::Name).isEmpty(), row.constData());
      for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description,
                                           QAccessible::Help, QAccessible::Value})
        QVERIFY2(ours->text(kind) == qts->text(kind),
                 (row + ' ' + QByteArray::number(kind)).constData());
      QCOMPARE(ours->role(), qts->role());
      const QAccessible::State a = ours->state(), b = qts->state();
      QVERIFY2(a.defaultButton == b.defaultButton && a.pressed == b.pressed &&
               a.focusable == b.focusable && a.disabled == b.disabled &&
               a.checkable == b.checkable && a.invisible == b.invisible,
               row.constData());
      QCOMPARE(a.focused, focused);
      const QStringList names = ours->actionInterface()->actionNames();
      QCOMPARE(names, qts->actionInterface()->actionNames());
      for (const QString& name : names)
        QCOMPARE(ours->actionInterface()->localizedActionDescription(name),
                 qts->actionInterface()->localizedActionDescription(name));
      QCOMPARE(BridgeKeyBinding(ours, 0), BridgeKeyBinding(qts, 0));  // all Orca 43 reads
    }
  }
}

void TestAccessibleKeys::pressActionPressesTheKey() {
  QAccessibleInterface* five = Accessible(form->Button11);
  QCOMPARE(five->actionInterface()->actionNames().value(0),
           QAccessibleActionInterface::pressAction());
  five->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTRY_COMPARE(form->Edit1->text(), QStringLiteral("5"));
  // A disabled key offers no press, as Qt's button does.
  form->Button11->setEnabled(false);
  QVERIFY(!five->actionInterface()->actionNames().contains(
      QAccessibleActionInterface::pressAction()));
}

DENTAKU_UI_TEST_MAIN(TestAccessibleKeys)
#include "tst_accessible_keys.moc"
