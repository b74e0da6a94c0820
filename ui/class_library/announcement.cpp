/*
 * Builds for a window two accessible objects without widgets, a status bar and the notification it
 * contains, and speaks a text by giving it to the notification as its name and then reporting the
 * notification as shown. AnnouncementBar makes the pair once, while accessibility is active, and
 * keeps the bar's id in a property of the window, where later calls find it. Announce depends on
 * that lookup, and the two handler makers at the end lead to Announce.
 */
#include "class_library/announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "class_library/edit.h"

namespace {

// An object of the accessible tree with no widget of its own, kept as long
// as its window.
class HiddenPart : public QAccessibleInterface {
 public:
  HiddenPart(QWidget* window, QAccessible::Role role) : window_(window), role_(role) {}

  // The QPointer turns null when the window is destroyed, so the object then reports itself
  // invalid instead of reaching for a dead window.
  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return window_ != nullptr ? window_->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? name_ : QString();
  }
  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Name) name_ = text;
  }
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return role_; }
  // Stays invisible even while Announce reports an ObjectShow: the event alone carries the news.
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }

 protected:
  QPointer<QWidget> window_;

 private:
  QAccessible::Role role_;
  QString name_;
};

class Notification : public HiddenPart {
 public:
  Notification(QWidget* window, QAccessibleInterface* bar)
      : HiddenPart(window, QAccessible::Notification), bar_(bar) {}
  QAccessibleInterface* parent() const override { return bar_; }

 private:
  QAccessibleInterface* bar_;
};

class StatusBar : public HiddenPart {
 public:
  // `this` is handed over before the bar is fully built, which works because Notification only
  // stores the pointer.
  explicit StatusBar(QWidget* window)
      : HiddenPart(window, QAccessible::StatusBar), notification_(new Notification(window, this)) {}

  QAccessibleInterface* parent() const override {
    return window_ != nullptr ? QAccessible::queryAccessibleInterface(window_) : nullptr;
  }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? notification_ : nullptr;
  }
  int childCount() const override { return 1; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child == notification_ ? 0 : -1;
  }

  QAccessibleInterface* Notice() const { return notification_; }

 private:
  QAccessibleInterface* notification_;  // Qt's cache owns it once registered
};

const char kBarProperty[] = "dentaku-announcement-bar";

}  // namespace

QAccessibleInterface* AnnouncementBar(QWidget* window) {
  if (!QAccessible::isActive() || window == nullptr) return nullptr;
  // An unset property reads as an invalid QVariant, which here means that the window has no bar
  // yet.
  const QVariant id = window->property(kBarProperty);
  if (id.isValid()) return QAccessible::accessibleInterface(id.value<QAccessible::Id>());
  auto* bar = new StatusBar(window);
  // Qt's cache owns both from here; they go with the window.
  const QAccessible::Id bar_id = QAccessible::registerAccessibleInterface(bar);
  const QAccessible::Id notice_id = QAccessible::registerAccessibleInterface(bar->Notice());
  window->setProperty(kBarProperty, QVariant::fromValue(bar_id));
  QObject::connect(window, &QObject::destroyed, [bar_id, notice_id] {
    // The notification goes first, since it holds a plain pointer to the bar.
    QAccessible::deleteAccessibleInterface(notice_id);
    QAccessible::deleteAccessibleInterface(bar_id);
  });
  return bar;
}

void Announce(QWidget* window, const QString& text) {
  // The cast holds because the property only stores the id of a StatusBar. While accessibility is
  // inactive the result is null and nothing is announced.
  auto* bar = static_cast<StatusBar*>(AnnouncementBar(window));
  if (bar == nullptr || text.isEmpty()) return;
  QAccessibleInterface* notification = bar->Notice();
  notification->setText(QAccessible::Name, text);
  // Screen readers' AT-SPI library keeps the names it has read until told
  // that one changed.
  QAccessibleEvent renamed(notification, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&renamed);
  // Sent even when the text equals the previous one, so a repeated result is reported again.
  QAccessibleEvent shown(notification, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

// The text is read before the click, as the click may overwrite it: "3" turning into "15" is
// announced, "15" staying "15" is not. An error thrown by `click` passes through and skips the
// announcement. The display must outlive the handler.
TNotifyEvent AnnouncingDisplayChange(TNotifyEvent click, TEdit* display) {
  return [click = std::move(click), display](TObject* sender) {
    const QString before = display->text();
    click(sender);
    if (display->text() != before && QApplication::focusWidget() != display)
      Announce(display->window(), display->text());
  };
}

// Makes no comparison of its own: TEdit runs OnInputMethodCommit only after a commit that changed
// the text.
TNotifyEvent AnnouncingDisplayText(TEdit* display) {
  return [display](TObject*) { Announce(display->window(), display->text()); };
}
