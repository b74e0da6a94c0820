#include "application.h"
#include "wayland_exit.h"
#include "win_main.h"

// Arguments are Qt's alone; the calculator reads none.
int main(int argc, char** argv) {
  TApplication application(argc, argv);
  const int status = WinMain();
  ExitBeforeWaylandTeardown(status);
  application.DestroyForms();
  return status;
}
