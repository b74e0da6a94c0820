#include "calculator/win_main.h"

#include "calculator/form1.h"
#include "class_library/application.h"

TForm1* Form1 = nullptr;

int WinMain() {
  // An error at start-up is shown as one in a handler is, and the program
  // ends normally.
  Application->Dispatch([] {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  });
  return 0;
}
