#pragma once

// Whether Qt, about to build the application object, will try its wayland
// platform: the command line's -platform, else QT_QPA_PLATFORM, else what Qt
// chooses for the session (Wayland first when the session is Wayland).
bool QtWillTryWayland(int argc, char** argv);
