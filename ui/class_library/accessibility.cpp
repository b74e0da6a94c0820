#include "class_library/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMessageBox>

#include "class_library/accessible_display.h"
#include "class_library/announcement.h"
#include "class_library/edit.h"
#include "class_library/form.h"
#include "class_library/message_dialog.h"

namespace {

MessageGloss g_message_gloss = nullptr;

class AccessibleForm : public QAccessibleWidget {
 public:
  explicit AccessibleForm(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

  // The caption, even while minimised (Qt would take the icon text then).
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    return QAccessibleWidget::text(kind);
  }

  // The controls, then the status bar of announcements.
  int childCount() const override { return Controls() + (Bar() != nullptr ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    return index == Controls() ? Bar() : QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child != nullptr && child == Bar()) return Controls();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  int Controls() const { return QAccessibleWidget::childCount(); }
  QAccessibleInterface* Bar() const { return AnnouncementBar(widget()); }
};

// A box that tells the user something: named by its caption. Its message is
// read from the label that shows it; a description would have it read twice.
// The description says what the message means, where the user's language
// is not the message's.
class AccessibleBox : public QAccessibleWidget {
 public:
  explicit AccessibleBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    if (kind == QAccessible::Description)
      return g_message_gloss != nullptr ? g_message_gloss(Message()) : QString();
    return QAccessibleWidget::text(kind);
  }

 private:
  // Read when asked: the interface may be made before the text is set.
  QString Message() const {
    const std::optional<BoxParts> box = ReadBox(widget());
    return box ? box->text : QString();
  }
};

QAccessibleInterface* AccessibleWindow(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<TForm*>(object)) return new AccessibleForm(form);
  if (auto* display = dynamic_cast<TEdit*>(object)) return NewAccessibleDisplay(display);
  if (auto* notice = dynamic_cast<TMessageForm*>(object)) return new AccessibleBox(notice);
  if (auto* box = qobject_cast<QMessageBox*>(object)) return new AccessibleBox(box);
  return nullptr;
}

}  // namespace

void SetMessageGloss(MessageGloss gloss) { g_message_gloss = gloss; }

void InstallAccessibleWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleWindow);
}
