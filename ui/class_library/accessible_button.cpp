/*
 * Gives each TButton an accessible interface that reports its name, shortcut, states and press
 * action from the live widget whenever it is asked. The factory at the end makes the interface and
 * returns null for other objects, which leaves them to Qt's remaining factories.
 */
#include "class_library/accessible_button.h"

#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPushButton>

#include "class_library/button.h"
#include "platform/qt_faults.h"

namespace {

// The caption less its mnemonic marks: "&&" is an ampersand, "&x" is x.
QString WithoutMnemonicMarks(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // The character after a mark is copied unexamined, so "A && &B" becomes "A & B". A lone
    // ampersand at the very end has nothing after it and is kept.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

// What Qt's own interface for a push button gives (role, name, states,
// press action), less the default button's "Enter".
class AccessibleButton : public QAccessibleWidget {
 public:
  explicit AccessibleButton(QPushButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked()"));
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? WithoutMnemonicMarks(Button()->text()) : name;
    }
    if (kind == QAccessible::Accelerator)
      return Button()->shortcut().toString(QKeySequence::NativeText);
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Button()->isDown()) state.pressed = true;
    if (Button()->isDefault()) state.defaultButton = true;
    return state;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << pressAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    // animateClick returns at once and the click follows shortly after, so the caller does not
    // wait for the click's handler, even one that opens a dialog.
    if (widget()->isEnabled()) Button()->animateClick();
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    const QString shortcut = Button()->shortcut().toString();
    if (action == pressAction() && !shortcut.isEmpty()) return {shortcut};
    return {};
  }

 private:
  QPushButton* Button() const { return static_cast<QPushButton*>(widget()); }
};

QAccessibleInterface* AccessibleKey(const QString&, QObject* object) {
  if (auto* key = dynamic_cast<TButton*>(object)) return new AccessibleButton(key);
  return nullptr;
}

}  // namespace

void InstallAccessibleKeys() {
  static bool installed = false;
  // The flag is set only when the factory goes in, so a call made while the workarounds are off
  // does not block a later one.
  if (installed || QtWorkaroundsOff()) return;
  installed = true;
  QAccessible::installFactory(AccessibleKey);
}
