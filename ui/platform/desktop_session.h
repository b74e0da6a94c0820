#pragma once

// Whether the platform that Qt is about to start on can reach its display:
// the X server of -display or DISPLAY, the Wayland compositor of
// WAYLAND_DISPLAY. Platforms that need no display (offscreen, minimal, ...)
// given with -platform or QT_QPA_PLATFORM always can. Without a reachable
// display Qt aborts, with advice that is often wrong.
bool DesktopSessionReachable(int argc, char** argv);

// The one line that says so, for a program named `program`.
void SayNoDesktopSession(const char* program);
