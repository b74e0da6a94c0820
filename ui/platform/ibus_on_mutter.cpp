#include "platform/ibus_on_mutter.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include "platform/compositor_globals.h"
#include "platform/qt_faults.h"
#include "platform/wayland_platform_guess.h"

namespace {

// IBus is the desktop's input method when GNOME Shell can start its daemon,
// and Qt can talk to it when its IBus plugin is installed.
bool IBusIsThere() {
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforminputcontexts/libibusplatforminputcontextplugin.so");
  return QFileInfo::exists(plugin) &&
         !QStandardPaths::findExecutable(QStringLiteral("ibus-daemon")).isEmpty();
}

}  // namespace

void TalkToIBusItselfOnMutter(int argc, char** argv) {
  // A chosen input method is the user's.
  if (qEnvironmentVariableIsSet("QT_IM_MODULE") || QtWorkaroundsOff()) return;
  if (!QtWillTryWayland(argc, argv)) return;
  const auto& globals = CompositorGlobalsForQt();
  if (!globals.has_value() || !globals->mutter || !globals->seat) return;
  if (!IBusIsThere()) return;
  // In IBus's synchronous mode (ibus_keys_in_order.h): without it a click
  // right after typing overtook the last key ("1+2" then "=" read "1+").
  qputenv("QT_IM_MODULE", "ibus");
}
