#pragma once

#include <QtTest>

#include "calculator/start_up.h"
#include "class_library/application.h"

// A QtTest main that runs the tests inside the calculator's own application
// object, as the program does.
#define DENTAKU_UI_TEST_MAIN(TestClass)            \
  int main(int argc, char** argv) {                \
    TApplication application(argc, argv);         \
    PrepareApplication();                          \
    TestClass test;                                \
    return QTest::qExec(&test, argc, argv);        \
  }
