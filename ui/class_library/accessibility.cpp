#include "class_library/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>

#include "class_library/accessible_button.h"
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

// Whether Qt can say that a label describes another object. Qt names a
// relation by what the other object is to this one: a box's label is the
// DescriptionFor the box, the box is Described by its label. Screen readers
// read a box's description, and the labels in it that relate to nothing; up
// to Orca 47 the labels first, from Orca 48 the description alone if there
// is one, else only labels of three words or more (a Japanese message has
// no spaces: one word).
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
constexpr QAccessible::Relation kDescriptionFor = QAccessible::DescriptionFor;
constexpr QAccessible::Relation kDescribed = QAccessible::Described;
#else
constexpr QAccessible::Relation kDescriptionFor = {};
constexpr QAccessible::Relation kDescribed = {};
#endif
constexpr bool kLabelsCanDescribe = kDescriptionFor != QAccessible::Relation{};

QString GlossOf(const QString& message) {
  return g_message_gloss != nullptr ? g_message_gloss(message) : QString();
}

// A box that tells the user something: an alert named by its caption. Its
// description is its message followed by what the message means where the
// user's language is not the message's, and the label that shows the
// message is its description, so that every screen reader reads the
// message once. Where Qt cannot relate the label so, the label is read as
// itself and the description holds the meaning alone. The parts are read
// when asked: an interface may be made before the text is set.
class AccessibleBox : public QAccessibleWidget {
 public:
  explicit AccessibleBox(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return widget()->windowTitle();
    if (kind == QAccessible::Description) {
      const std::optional<BoxParts> box = ReadBox(widget());
      if (!box) return {};
      return BoxDescription(box->text, GlossOf(box->text), kLabelsCanDescribe);
    }
    return QAccessibleWidget::text(kind);
  }

  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto related = QAccessibleWidget::relations(match);
    const std::optional<BoxParts> box = ReadBox(widget());
    if (kLabelsCanDescribe && (match & kDescriptionFor) && box && box->label != nullptr)
      related.append({QAccessible::queryAccessibleInterface(const_cast<QLabel*>(box->label)),
                      kDescriptionFor});
    return related;
  }
};

// The label that shows a box's message, as the box's description.
class AccessibleMessage : public QAccessibleWidget {
 public:
  explicit AccessibleMessage(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(kind);
  }

  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto related = QAccessibleWidget::relations(match);
    if (match & kDescribed)
      related.append({QAccessible::queryAccessibleInterface(widget()->window()), kDescribed});
    return related;
  }
};

bool ShowsBoxMessage(QLabel* label) {
  const std::optional<BoxParts> box = ReadBox(label->window());
  return box && box->label == label;
}

QAccessibleInterface* AccessibleWindow(const QString&, QObject* object) {
  if (auto* form = dynamic_cast<TForm*>(object)) return new AccessibleForm(form);
  if (auto* display = dynamic_cast<TEdit*>(object)) return NewAccessibleDisplay(display);
  if (auto* notice = dynamic_cast<TMessageForm*>(object)) return new AccessibleBox(notice);
  if (auto* box = qobject_cast<QMessageBox*>(object)) return new AccessibleBox(box);
  if (auto* label = qobject_cast<QLabel*>(object);
      kLabelsCanDescribe && label && ShowsBoxMessage(label))
    return new AccessibleMessage(label);
  return nullptr;
}

}  // namespace

void SetMessageGloss(MessageGloss gloss) { g_message_gloss = gloss; }

QString BoxDescription(const QString& message, const QString& gloss, bool label_describes) {
  if (!label_describes) return gloss;
  return gloss.isEmpty() ? message : message + QLatin1Char(' ') + gloss;
}

void InstallAccessibleWindows() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(AccessibleWindow);
  InstallAccessibleKeys();
}
