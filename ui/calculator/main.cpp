#include "calculator/start_up.h"
#include "calculator/win_main.h"
#include "class_library/application.h"
#include "platform/desktop_session.h"
#include "platform/wayland_exit.h"

// Arguments are Qt's alone; the calculator reads none.
int main(int argc, char** argv) {
  // Without a display Qt aborts, with advice that misleads: say what is missing.
  if (!DesktopSessionReachable(argc, argv)) {
    SayNoDesktopSession(argv[0]);
    return 1;
  }
  NameDesktopEntry();
  TApplication application(argc, argv);
  PrepareApplication();
  const int status = WinMain();
  ExitBeforeWaylandTeardown(status);
  application.DestroyForms();
  return status;
}
