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

// Every key the user types goes to the screen reader first, which keeps the
// keys of its own commands (Orca's keypad keys), and only then, when the
// screen reader leaves it, to the window.
//
// Qt's accessibility bridge does the same, but it gives the screen reader
// 100 ms to answer and hands the key to the window when the answer is late:
// a screen reader that is busy speaking or reading the window (as Orca is
// while it answers its own "where am I" key, asking this very program about
// the focused key) answers later, and its key then also presses the focused
// key. Here the key waits for the answer, for as long as the accessibility
// registry itself may take, without blocking the event loop; the keys that
// follow wait behind it, so that none overtakes another.
class ScreenReaderKeys : public QObject {
 public:
  ScreenReaderKeys();
  ~ScreenReaderKeys() override;

  // Whether `event`, on its way to `receiver`, is a key from the window
  // system that the screen reader is to see first; the key is then kept,
  // and delivered to `receiver` later unless the screen reader takes it.
  bool Hold(QObject* receiver, QEvent* event);

 private:
  struct HeldKey {
    QPointer<QObject> receiver;
    std::unique_ptr<QKeyEvent> event;
    enum { kAsked, kForTheWindow, kTaken } fate = kAsked;
  };

  bool Connected();
  void Answered(HeldKey* key, bool taken);
  void DeliverAnswered();

  std::optional<QDBusConnection> bus_;
  bool bus_tried_ = false;
  std::deque<std::unique_ptr<HeldKey>> held_;
};
