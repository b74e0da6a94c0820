#include "platform/quiet_bridge_misses.h"

#include <QString>
#include <QtGlobal>
#include <cstring>

#include "platform/qt_faults.h"

namespace {

QtMessageHandler earlier_handler = nullptr;

bool IsBridgeMiss(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  return type == QtWarningMsg && context.category != nullptr &&
         std::strcmp(context.category, "qt.accessibility.atspi") == 0 &&
         text.startsWith(QLatin1String("Could not find accessible on path:"));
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
