#pragma once

class QWidget;

// Activates `window`'s top-level window again, focus on the control that had
// it, and records it in Qt at once. On Wayland, not while Qt's focus window has
// lost its platform window: Qt's activation request would crash on it
// (docs/wayland.md, "What the program does there"). Returns whether it did.
bool ActivateAgain(QWidget& window);

// Asks the window system to activate `window` and has Qt take it as its
// active window at once, not when the window system answers: what a handler
// does next (a press moving the focus, the display's exit) then runs as in an
// active window, on every platform, a compositor without a seat included.
void ActivateNow(QWidget& window);
