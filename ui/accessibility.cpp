#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>

#include "form.h"
#include "message_dialog.h"

namespace {

class AccessibleForm : public QAccessibleWidget {
 public:
  explicit AccessibleForm(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

  // The caption, even while minimised (Qt would take the icon text then).
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(kind);
  }
};

// A box that tells the user something: named by its caption, its message as
// the description, so that a screen reader reads both when it appears.
class AccessibleBox : public QAccessibleWidget {
 public:
  explicit AccessibleBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    if (kind == QAccessible::Description) return Message();
    return QAccessibleWidget::text(kind);
  }

 private:
  // Read when asked: the interface may be made before the text is set.
  QString Message() const {
    if (const auto* box = qobject_cast<const QMessageBox*>(widget())) return box->text();
    const auto* label = widget()->findChild<QLabel*>(QStringLiteral("Message"));
    return label != nullptr ? label->text() : QString();
  }
};

QAccessibleInterface* AccessibleWindow(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<TForm*>(object)) return new AccessibleForm(form);
  if (auto* notice = dynamic_cast<TMessageForm*>(object)) return new AccessibleBox(notice);
  if (auto* box = qobject_cast<QMessageBox*>(object)) return new AccessibleBox(box);
  return nullptr;
}

}  // namespace

void InstallAccessibleWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleWindow);
}
