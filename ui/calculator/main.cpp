#include "calculator/start_up.h"
#include "calculator/win_main.h"
#include "class_library/application.h"
#include "platform/wayland_exit.h"

// Arguments are Qt's alone; the calculator reads none.
int main(int argc, char** argv) {
  TApplication application(argc, argv);
  PrepareApplication();
  const int status = WinMain();
  ExitBeforeWaylandTeardown(status);
  application.DestroyForms();
  return status;
}
