#include "platform/screen_reader_keys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

#include "platform/qt_faults.h"

namespace {

// A key as the accessibility registry's device event controller takes it:
// the same fields, names and types as Qt's bridge sends.
struct KeyReport {
  uint type = 0;  // 0 pressed, 1 released
  int keysym = 0;
  int keycode = 0;
  int modifiers = 0;
  int timestamp = 0;
  QString text;
  bool is_text = false;
};

QDBusArgument& operator<<(QDBusArgument& out, const KeyReport& key) {
  out.beginStructure();
  out << key.type << key.keysym << key.keycode << key.modifiers << key.timestamp << key.text
      << key.is_text;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KeyReport& key) {
  in.beginStructure();
  in >> key.type >> key.keysym >> key.keycode >> key.modifiers >> key.timestamp >> key.text >>
      key.is_text;
  in.endStructure();
  return in;
}

}  // namespace

Q_DECLARE_METATYPE(KeyReport)

namespace {

// The registry's modifier bits.
constexpr int kShift = 1 << 0;
constexpr int kShiftLock = 1 << 1;
constexpr int kControl = 1 << 2;
constexpr int kAlt = 1 << 3;
constexpr int kMeta = 1 << 4;
constexpr uint kX11LockMask = 1 << 1;

// The registry gives a listener some seconds before it answers for it.
constexpr int kAnswerTimeoutMs = 10000;

constexpr char kRegistry[] = "org.a11y.atspi.Registry";
constexpr char kControllerPath[] = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr char kController[] = "org.a11y.atspi.DeviceEventController";

// The key's name as screen readers know it: the keypad's own names where
// the key came from the keypad, the key's text otherwise.
QString KeyName(const QKeyEvent& key) {
  const bool keypad = key.modifiers() & Qt::KeypadModifier;
  struct Named {
    int key;
    const char* name;
    const char* keypad_name;
  };
  static constexpr Named kNamed[] = {
      {Qt::Key_Tab, "Tab", "Tab"},
      {Qt::Key_Backtab, "Backtab", "Backtab"},
      {Qt::Key_Control, "Control_L", "Control_L"},
      {Qt::Key_Left, "Left", "KP_Left"},
      {Qt::Key_Right, "Right", "KP_Right"},
      {Qt::Key_Up, "Up", "KP_Up"},
      {Qt::Key_Down, "Down", "KP_Down"},
      {Qt::Key_Enter, "Return", "Return"},
      {Qt::Key_Return, "Return", "Return"},
      {Qt::Key_Backspace, "BackSpace", "BackSpace"},
      {Qt::Key_Delete, "Delete", "Delete"},
      {Qt::Key_PageUp, "Page_Up", "KP_Page_Up"},
      {Qt::Key_PageDown, "Page_Down", "KP_Page_Up"},  // sic: as Qt's bridge names it
      {Qt::Key_Home, "Home", "KP_Home"},
      {Qt::Key_End, "End", "KP_End"},
      {Qt::Key_Escape, "Escape", "Escape"},
      {Qt::Key_Space, "space", "space"},
      {Qt::Key_CapsLock, "Caps_Lock", "Caps_Lock"},
      {Qt::Key_NumLock, "Num_Lock", "Num_Lock"},
      {Qt::Key_Insert, "Insert", "Insert"},
  };
  if (key.key() == Qt::Key_Clear && keypad) return QStringLiteral("KP_Begin");
  for (const Named& named : kNamed)
    if (named.key == key.key()) return QString::fromLatin1(keypad ? named.keypad_name : named.name);
  return key.text();
}

KeyReport ReportOf(const QKeyEvent& key) {
  KeyReport report;
  report.type = key.type() == QEvent::KeyPress ? 0 : 1;
  report.keysym = static_cast<int>(key.nativeVirtualKey());
  report.keycode = static_cast<int>(key.nativeScanCode());
  report.timestamp = static_cast<int>(QDateTime::currentMSecsSinceEpoch());
  report.text = KeyName(key);
  report.is_text = !report.text.isEmpty();
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  // A modifier key does not count as held while it is itself pressed.
  if ((modifiers & Qt::ShiftModifier) && key.key() != Qt::Key_Shift) report.modifiers |= kShift;
  if (key.nativeModifiers() & kX11LockMask) report.modifiers |= kShiftLock;
  if ((modifiers & Qt::ControlModifier) && key.key() != Qt::Key_Control)
    report.modifiers |= kControl;
  if ((modifiers & Qt::AltModifier) && key.key() != Qt::Key_Alt) report.modifiers |= kAlt;
  if ((modifiers & Qt::MetaModifier) && key.key() != Qt::Key_Meta) report.modifiers |= kMeta;
  return report;
}

// The accessibility bus: named in the environment, or told by the session
// bus's accessibility service.
QString AccessibilityBusAddress() {
  const QString named = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
  if (!named.isEmpty()) return named;
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusMessage answer = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
  return answer.arguments().first().toString();
}

}  // namespace

ScreenReaderKeys::ScreenReaderKeys() = default;

ScreenReaderKeys::~ScreenReaderKeys() {
  if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

bool ScreenReaderKeys::Deliver(QObject* receiver, QEvent* event, bool* result) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
      !event->spontaneous() || !QAccessible::isActive() || !Connected())
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (waiting_ && !QtWorkaroundsOff()) {
    held_.push_back({receiver, std::unique_ptr<QKeyEvent>(key->clone())});
    *result = true;
    return true;
  }
  // Keys held during an earlier wait came before this one.
  DeliverHeld();
  *result = AskAndDeliver(receiver, key);
  DeliverHeld();
  return true;
}

void ScreenReaderKeys::DeliverHeld() {
  while (!held_.empty() && !waiting_) {
    HeldKey next = std::move(held_.front());
    held_.pop_front();
    if (next.receiver != nullptr) AskAndDeliver(next.receiver, next.key.get());
  }
}

bool ScreenReaderKeys::AskAndDeliver(QObject* receiver, QKeyEvent* key) {
  // The registry's answers come in event loops of their own, where the
  // receiver may go.
  const QPointer<QObject> alive = receiver;
  if (ScreenReaderListens()) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QString::fromLatin1(kRegistry), QString::fromLatin1(kControllerPath),
        QString::fromLatin1(kController), QStringLiteral("NotifyListenersSync"));
    ask << QVariant::fromValue(ReportOf(*key));
    const std::optional<QDBusMessage> answer = CallWithoutInput(ask);
    // No answer, or none that can be read: the key is the user's.
    const bool taken = answer && !answer->arguments().isEmpty() &&
                       answer->arguments().first().toBool();
    if (taken) return true;
  }
  if (alive == nullptr) return true;
  // A key that delivery takes into a box's own event loop leaves the keys
  // held meanwhile to that loop, before any that come after them.
  if (!held_.empty())
    QMetaObject::invokeMethod(this, &ScreenReaderKeys::DeliverHeld, Qt::QueuedConnection);
  // Sent, not left to go on: sending makes the key one that Qt's bridge
  // does not ask about again, and it still reaches the receiver now, before
  // any input that came after it.
  return QCoreApplication::sendEvent(receiver, key);
}

bool ScreenReaderKeys::Connected() {
  if (!bus_tried_) {
    bus_tried_ = true;
    const QString address = AccessibilityBusAddress();
    if (!address.isEmpty()) {
      qDBusRegisterMetaType<KeyReport>();
      QDBusConnection bus =
          QDBusConnection::connectToBus(address, QStringLiteral("dentaku-screen-reader-keys"));
      if (bus.isConnected()) {
        bus_ = bus;
        // Before the first question, so that no change goes unseen.
        for (const char* signal : {"KeystrokeListenerRegistered", "KeystrokeListenerDeregistered"})
          bus_->connect(QString(), QString::fromLatin1(kControllerPath),
                        QStringLiteral("org.a11y.atspi.DeviceEventListener"),
                        QString::fromLatin1(signal), this, SLOT(ListenersChanged()));
      }
    }
  }
  return bus_.has_value() && bus_->isConnected();
}

// Whether a screen reader (or another assistive program) has asked the
// registry for the keys. A registry that cannot say is taken to have one.
bool ScreenReaderKeys::ScreenReaderListens() {
  if (!listeners_) {
    const unsigned changes = changes_;
    const std::optional<QDBusMessage> answer = CallWithoutInput(QDBusMessage::createMethodCall(
        QString::fromLatin1(kRegistry), QString::fromLatin1(kControllerPath),
        QString::fromLatin1(kController), QStringLiteral("GetKeystrokeListeners")));
    if (!answer || answer->arguments().isEmpty() ||
        answer->arguments().first().userType() != qMetaTypeId<QDBusArgument>())
      return true;
    const QDBusArgument listeners = answer->arguments().first().value<QDBusArgument>();
    listeners.beginArray();
    const bool listening = !listeners.atEnd();
    listeners.endArray();
    // A change told while the question was out may not be in the answer.
    if (changes != changes_) return true;
    listeners_ = listening;
  }
  return *listeners_;
}

void ScreenReaderKeys::ListenersChanged() {
  ++changes_;
  listeners_.reset();
}

// Waits for the registry's answer in an event loop of its own that leaves
// all input where it is: the window system keeps it, in order, for the
// event loop that runs once the answer is in.
std::optional<QDBusMessage> ScreenReaderKeys::CallWithoutInput(const QDBusMessage& ask) {
  QDBusPendingCallWatcher watcher(bus_->asyncCall(ask, kAnswerTimeoutMs));
  QEventLoop wait;
  connect(&watcher, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
  // With the workaround off, a key handed in meanwhile waits inside this
  // wait; each wait leaves the state as it found it.
  const bool outer_waiting = waiting_;
  waiting_ = true;
  if (!watcher.isFinished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
  waiting_ = outer_waiting;
  const QDBusMessage answer = watcher.reply();
  if (answer.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return answer;
}
