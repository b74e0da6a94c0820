#pragma once

// On GNOME's Wayland session, Qt 6.8's own Wayland input method leaves the
// compositor's text input on for the whole window, the keys included, and
// mutter then tells the screen reader of every key twice: once as it comes,
// and again when the desktop's input method (IBus, run by GNOME Shell) gives
// it back unused. Orca speaks each key twice. Qt 6.4's knows none of the
// text inputs mutter offers (it has versions 1, 2 and 4; mutter 3 only), so
// that nothing composes there.
//
// When Qt is about to start on mutter, the user has chosen no input method
// and IBus is there, this asks Qt for its IBus input method instead, the one
// it takes on X11: the display still composes through the same IBus, the
// keys reach the compositor's seat once, and the keys that no edit box takes
// never go through IBus at all; each key is answered by IBus before the next
// event is taken, so that typing and clicks keep their order. Off with
// DENTAKU_WITHOUT_QT_WORKAROUNDS.
//
// To be called before the application object is built.
void TalkToIBusItselfOnMutter(int argc, char** argv);
