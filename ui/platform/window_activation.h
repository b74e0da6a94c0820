#pragma once

class QWidget;

// Activates `window`'s top-level window again, with the focus on the control
// that had it: asks the window system for the activation and records it in
// Qt at once, so that a handler goes on in an active window. Does neither on
// Wayland while Qt's focus window is a window whose platform window has gone:
// the compositor's own activation follows there, and Qt restores the focus
// then. Returns whether it activated.
//
// Why: Qt destroys a closed box's platform window, yet the compositor's
// activation of the box may still be on its way and make the box's window
// Qt's focus window after that. Qt 6.4's Wayland activation (xdg_activation_v1,
// offered by sway, kwin and mutter; QWidget::activateWindow, and
// QApplication::setActiveWindow when it moves the focus) asks for a token on
// the focus window's surface and reads that window's platform window without
// a check: a null one crashes. Without a platform window there is no surface
// to ask with, so Qt would have asked for nothing anyway.
bool ActivateAgain(QWidget& window);

// Asks the window system to activate `window` and has Qt take it as its
// active window at once, not when the window system answers: what a handler
// does next (a press moving the focus, the display's exit) then runs as in an
// active window, on every platform, a compositor without a seat included.
void ActivateNow(QWidget& window);
