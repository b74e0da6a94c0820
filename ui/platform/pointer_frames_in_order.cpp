/*
 * Turns off Qt's event compression, on affected Qt versions and Wayland platforms only.
 */
#include "platform/pointer_frames_in_order.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include "platform/qt_faults.h"

void KeepPointerFramesInOrderWithKeys() {
  if (!kQtHoldsPointerFramesBehindKeys || QtWorkaroundsOff()) return;
  // The prefix also matches variants such as "wayland-egl".
  if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return;
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}
