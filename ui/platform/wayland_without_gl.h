#pragma once

// Qt 6.4 loads the GL stack (some 50 MiB) on Wayland only to decide on its own
// title bar; where the compositor draws it, Qt is told to draw none
// (docs/wayland.md, "Title bar and the GL stack").
// Only where Qt has that fault (platform/qt_faults.h). To be called before
// the application object is built.
void KeepGlOffWayland(int argc, char** argv);
