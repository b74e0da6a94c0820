#include "application.h"
#include "win_main.h"

// Arguments are Qt's alone; the calculator reads none.
int main(int argc, char** argv) {
  TApplication application(argc, argv);
  return WinMain();
}
