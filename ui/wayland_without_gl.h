#pragma once

// The window draws with Qt's raster engine into shared memory and never uses
// OpenGL. Yet Qt 6.4 on Wayland loads its client buffer integration, and with
// it EGL, Mesa's driver and LLVM (some 50 MiB), the first time a window is
// shown, only to ask it whether Qt may draw the window's title bar itself. The
// answer does not matter: where the integration cannot start, Qt draws no title
// bar either. So, unless the user chose the integration or the title bar
// (QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, QT_WAYLAND_DISABLE_WINDOWDECORATION),
// this tells Qt not to draw the title bar, which Qt checks before it loads the
// integration, silently. Compositors that draw title bars themselves (through
// xdg-decoration) still draw them; elsewhere the window has none.
//
// To be called before the application object is built.
void KeepGlOffWayland(int argc, char** argv);
