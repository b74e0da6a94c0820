#pragma once

#include <optional>

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;
class QEvent;

// Every key the user types goes to the screen reader first, which keeps the
// keys of its own commands (Orca's keypad keys), and only then, when the
// screen reader leaves it, to the window.
//
// Qt's accessibility bridge does the same, but it gives the screen reader
// 100 ms to answer and hands the key to the window when the answer is late:
// a screen reader that is busy speaking or reading the window (as Orca is
// while it answers its own "where am I" key, asking this very program about
// the focused key) answers later, and its key then also presses the focused
// key. Qt's bridge also keeps a key back while the mouse is not, so that a
// click made after a typed key can act before it.
//
// Here the key is delivered in its own turn, in place: while the screen
// reader decides, the event loop goes on with everything but input (paints,
// timers, the screen reader's own questions about the window), and the
// input that comes meanwhile (keys, clicks, a close) waits in the window
// system's queue in the order it came. Nothing is asked, and nothing waits,
// while no screen reader listens for keys.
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

 private:
  bool Connected();
  bool ScreenReaderListens();
  std::optional<QDBusMessage> CallWithoutInput(const QDBusMessage& ask);

  std::optional<QDBusConnection> bus_;
  bool bus_tried_ = false;
  // What the registry last said of its keystroke listeners; unknown until
  // asked, and again after it says that they changed.
  std::optional<bool> listeners_;
  unsigned changes_ = 0;
};
