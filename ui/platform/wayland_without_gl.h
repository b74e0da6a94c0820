#pragma once

// The window draws with Qt's raster engine into shared memory and never uses
// OpenGL. Yet Qt 6.4 on Wayland loads its EGL client buffer integration, and
// with it Mesa's driver and LLVM (some 50 MiB), the first time a window is
// shown, only to learn whether it may draw the window's title bar itself; and
// where that integration cannot start, Qt draws no title bar at all.
//
// A compositor that offers the decoration protocol draws the title bar itself
// (kwin, sway): there Qt's own is never drawn, and this tells Qt not to think
// of one (QT_WAYLAND_DISABLE_WINDOWDECORATION, which Qt reads before it loads
// the integration), so that nothing of the GL stack is loaded. Elsewhere
// (Weston, GNOME's mutter) the title bar with the caption and the close box
// is Qt's to draw, and Qt keeps the integration it needs for it. A user's own
// QT_WAYLAND_CLIENT_BUFFER_INTEGRATION or QT_WAYLAND_DISABLE_WINDOWDECORATION
// is left as it is.
//
// Only where Qt has that fault (platform/qt_faults.h). To be called before
// the application object is built.
void KeepGlOffWayland(int argc, char** argv);
