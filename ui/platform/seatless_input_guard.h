#pragma once

// Qt 6.4's Wayland input method assumes that the compositor has a seat: on
// one without (a headless compositor, a kiosk with no input devices) it
// follows a null input device as soon as a focused edit box draws its cursor
// or the focus leaves it, and the program crashes. When Qt is about to start
// on Wayland and the compositor offers no seat, this asks Qt for the plain
// compose input method, which Qt also takes on compositors without a text
// input protocol. Without a seat there is no keyboard to compose on anyway.
//
// To be called before the application object is built; returns `argc`, so
// that it can run in the application's initialiser list.
int& AvoidSeatlessInputMethod(int& argc, char** argv);
