#pragma once

#include <QtGlobal>

// The faults of Qt's own that the program works around, each kept to the Qt
// versions that have it; the test named beside each one shows the fault with
// the workaround off.

// On Wayland, Qt 6.4 loads its EGL client buffer integration (Mesa's driver
// and LLVM) the first time a window is shown, only to learn whether it may
// draw the title bar; Qt 6.8 and 6.11 load nothing of GL for a raster window
// (wayland.no_gl, test_fault_without_the_workaround).
inline constexpr bool kQtLoadsEglForTheTitleBar = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);
