#pragma once

// Qt's Wayland teardown can hang, and Qt 6.4.2 can abort destroying a window's
// frame callback: the program ends before either (docs/wayland.md, "What the
// program does there").
// Ends the process with `status`, standard output and error flushed, when
// the application runs on Qt's wayland platform; returns otherwise.
void ExitBeforeWaylandTeardown(int status);
