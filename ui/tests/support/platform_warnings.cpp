/*
 * Puts a filter in front of the current log handler: texts with one fixed prefix are dropped, all
 * others passed on unchanged.
 */
#include "tests/support/platform_warnings.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler test_log = nullptr;

void DropPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  test_log(type, context, text);
}

}  // namespace

void DropOffscreenPlatformWarnings() {
  // A second install would save the filter as its own target, and forwarding would recurse without
  // end.
  if (test_log == nullptr) test_log = qInstallMessageHandler(DropPlatformLimits);
}
