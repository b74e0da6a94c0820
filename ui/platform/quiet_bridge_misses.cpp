#include "platform/quiet_bridge_misses.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/qt_faults.h"

namespace {

QtMessageHandler earlier_handler = nullptr;

// How the bridge's warnings of a screen reader's ordinary use begin.
constexpr const char* kMisses[] = {
    // A question about an object that is gone: a closed box's, hundreds a box.
    "Could not find accessible on path:",
    // A text event of a label without a text interface: the error box's
    // label, whose text is selectable, at each layout of the box.
    "Received text event for invalid interface.",
    // An event the screen reader asks for and Qt never sends (Orca 48's
    // window:destroy), at each start of either.
    "Subscription string not handled:",
    // A question about the program Qt has no answer for (Orca 51's, to each
    // program it meets, on Qt 6.11).
    "AtSpiAdaptor::applicationInterface does not implement \"GetApplicationBusAddress\"",
};

bool IsBridgeMiss(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtWarningMsg || context.category == nullptr ||
      std::strcmp(context.category, "qt.accessibility.atspi") != 0)
    return false;
  return std::any_of(std::begin(kMisses), std::end(kMisses),
                     [&text](const char* miss) { return text.startsWith(QLatin1String(miss)); });
}

void DropBridgeMisses(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (IsBridgeMiss(type, context, text)) return;
  earlier_handler(type, context, text);
}

}  // namespace

void QuietBridgeMisses() {
  static bool installed = false;
  if (installed || QtWorkaroundsOff()) return;
  installed = true;
  earlier_handler = qInstallMessageHandler(DropBridgeMisses);
}
