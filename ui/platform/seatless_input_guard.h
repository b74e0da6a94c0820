#pragma once

// On a compositor without a seat Qt 6.4's Wayland input method crashes; there
// Qt is asked for its plain compose one (docs/wayland.md, "What the program
// does there").
// To be called before the application object is built; returns `argc`, so
// that it can run in the application's initialiser list.
int& AvoidSeatlessInputMethod(int& argc, char** argv);
