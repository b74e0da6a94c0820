#include "calculator/win_main.h"

#include "calculator/form1.h"
#include "class_library/application.h"

TForm1* Form1 = nullptr;

int WinMain() {
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const calc::Exception& error) {
    Application->ShowException(error);
  } catch (const std::exception& error) {
    Application->ShowException(calc::Exception(error.what()));
  }
  return 0;
}
