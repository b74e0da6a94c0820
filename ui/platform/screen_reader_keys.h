#pragma once

#include <deque>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

class QDBusMessage;
class QEvent;
class QKeyEvent;

// Keys go to the screen reader before the window, each waiting for its answer
// in place, later input held in order; Qt's bridge gives up after 100 ms.
// Why and how: docs/accessibility.md, "Keys and the screen reader".
class ScreenReaderKeys : public QObject {
  Q_OBJECT

 public:
  ScreenReaderKeys();
  ~ScreenReaderKeys() override;

  // Takes over `event` on its way to `receiver` when it is a key from the
  // window system while the accessibility bridge is on: asks the screen
  // reader about it where one listens for keys, then delivers it unless the
  // screen reader took it, and sets `*result` to what the delivery gave.
  // Returns false, leaving the event alone, for every other event.
  bool Deliver(QObject* receiver, QEvent* event, bool* result);

 private slots:
  void ListenersChanged();
  void DeliverHeld();

 private:
  // A key that came while another waited for its answer.
  struct HeldKey {
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> key;
  };

  bool AskAndDeliver(QObject* receiver, QKeyEvent* key);
  bool Connected();
  bool ScreenReaderListens();
  std::optional<QDBusMessage> CallWithoutInput(const QDBusMessage& ask);

  std::optional<QDBusConnection> bus_;
  bool bus_tried_ = false;
  // What the registry last said of its keystroke listeners; unknown until
  // asked, and again after it says that they changed.
  std::optional<bool> listeners_;
  unsigned changes_ = 0;
  // An input method may hand a key back straight from its own answer, not
  // through the window system's queue (Qt 6.4's IBus input method does), and
  // so into the wait for the registry's answer about an earlier key: such
  // keys are held here and delivered after it, in their order.
  bool waiting_ = false;
  std::deque<HeldKey> held_;
};
