/*
 * Sets one environment variable, unless it is already present, even with an empty value.
 */
#include "platform/ibus_keys_in_order.h"

#include <QByteArray>
#include <QtGlobal>

#include "platform/qt_faults.h"

void AnswerIBusKeysInOrder() {
  if (QtWorkaroundsOff() || qEnvironmentVariableIsSet("IBUS_ENABLE_SYNC_MODE")) return;
  qputenv("IBUS_ENABLE_SYNC_MODE", QByteArrayLiteral("1"));
}
