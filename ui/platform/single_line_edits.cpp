#include "platform/single_line_edits.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "platform/qt_faults.h"

namespace {

// The connection Qt's bridge opens to the accessibility bus, by the name it
// gives it, and the path under which it answers for every object, each
// object at <kObjects>/<its id in Qt's cache>.
const char kBridgeConnection[] = "a11y";
const char kObjects[] = "/org/a11y/atspi/accessible";
const char kAccessible[] = "org.a11y.atspi.Accessible";
// AT-SPI's number for the single-line state, a bit of the two 32-bit words
// of a state set.
constexpr uint kSingleLine = 26;

// The line edit that `path` names, or null.
QAccessibleInterface* LineEditAt(const QString& path) {
  const QString prefix = QLatin1String(kObjects) + u'/';
  if (!path.startsWith(prefix)) return nullptr;
  bool numbered = false;
  const QAccessible::Id id = path.mid(prefix.size()).toUInt(&numbered);
  if (!numbered) return nullptr;
  QAccessibleInterface* object = QAccessible::accessibleInterface(id);
  if (object == nullptr || !object->isValid() || object->state().multiLine) return nullptr;
  return qobject_cast<QLineEdit*>(object->object()) != nullptr ? object : nullptr;
}

// Stands where the bridge stood on the bus and hands it every call, but for
// a line edit's GetState: the bridge's answer to that, asked for again
// within the program (QtDBus hands a call to the program's own name to the
// object straight away), goes out with the single-line state added.
class SingleLineStates : public QDBusVirtualObject {
 public:
  explicit SingleLineStates(QDBusVirtualObject* bridge) : QDBusVirtualObject(bridge), bridge_(bridge) {}

  QString introspect(const QString& path) const override { return bridge_->introspect(path); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (asking_ || message.member() != QLatin1String("GetState") ||
        message.interface() != QLatin1String(kAccessible) || LineEditAt(message.path()) == nullptr)
      return bridge_->handleMessage(message, connection);
    asking_ = true;
    const QDBusMessage answer = connection.call(QDBusMessage::createMethodCall(
        connection.baseService(), message.path(), QLatin1String(kAccessible), QLatin1String("GetState")));
    asking_ = false;
    QList<uint> states;
    if (answer.type() == QDBusMessage::ReplyMessage && answer.arguments().size() == 1)
      states = qdbus_cast<QList<uint>>(answer.arguments().constFirst());
    // Anything but the bridge's two words: the bridge answers as it would.
    if (states.size() != 2) return bridge_->handleMessage(message, connection);
    states[kSingleLine / 32] |= 1u << (kSingleLine % 32);
    return connection.send(message.createReply(QVariant::fromValue(states)));
  }

 private:
  QDBusVirtualObject* bridge_;  // owns this
  bool asking_ = false;
};

QPointer<SingleLineStates> g_standing;

// Takes the bridge's place on the bus once it is there: straight after the
// bridge first tells the accessibility bus of the program. A call that came
// in the microseconds between the two calls here would find no object.
void StandForTheBridge() {
  QDBusConnection bus{QString::fromLatin1(kBridgeConnection)};
  if (g_standing != nullptr || !bus.isConnected()) return;
  auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(QLatin1String(kObjects)));
  if (bridge == nullptr) return;
  auto* standing = new SingleLineStates(bridge);
  bus.unregisterObject(QLatin1String(kObjects));
  if (bus.registerVirtualObject(QLatin1String(kObjects), standing, QDBusConnection::SubPath)) {
    g_standing = standing;
    return;
  }
  delete standing;
  bus.registerVirtualObject(QLatin1String(kObjects), bridge, QDBusConnection::SubPath);
}

// Qt turns accessibility on and then puts the bridge on the bus, in one go:
// the bridge is there by the time a call queued at the turn runs.
class BridgeComing : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active)
      QMetaObject::invokeMethod(QCoreApplication::instance(), &StandForTheBridge, Qt::QueuedConnection);
  }
};

}  // namespace

void SayLineEditsAreSingleLine() {
  static bool installed = false;
  if (installed || QtWorkaroundsOff() || QCoreApplication::instance() == nullptr) return;
  installed = true;
  static BridgeComing coming;
  QAccessible::installActivationObserver(&coming);
  if (QAccessible::isActive()) coming.accessibilityActiveChanged(true);
}
