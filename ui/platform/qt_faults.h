#pragma once

#include <QtGlobal>

// The faults of Qt's own that the program works around, each kept to the Qt
// versions that have it; the test named beside each one shows the fault with
// the workaround off.

// With DENTAKU_WITHOUT_QT_WORKAROUNDS set, the workarounds chosen at run time
// (listed below) are off: only for the runs that look for Qt's faults
// (scripts/find-qt-faults) and for the tests that show each fault.
inline bool QtWorkaroundsOff() {
  static const bool off = qEnvironmentVariableIsSet("DENTAKU_WITHOUT_QT_WORKAROUNDS");
  return off;
}

// On Wayland, Qt 6.4 loads its EGL client buffer integration (Mesa's driver
// and LLVM) the first time a window is shown, only to learn whether it may
// draw the title bar; Qt 6.8 and 6.11 load nothing of GL for a raster window
// (wayland.no_gl, test_fault_without_the_workaround).
inline constexpr bool kQtLoadsEglForTheTitleBar = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

// On Wayland, Qt 6.11 holds back a pointer frame read right behind another
// (within 100 µs) for a 0 ms timer, and the keys read with it overtake it: a
// click with keys right behind it focused the key without pressing it
// (pointer_frames_in_order.h; the Wayland window tests'
// test_click_fault_without_the_workaround). Qt 6.4 and 6.8 deliver each frame
// as it comes.
inline constexpr bool kQtHoldsPointerFramesBehindKeys = QT_VERSION >= QT_VERSION_CHECK(6, 11, 0);

// Checked at run time (scripts/find-qt-faults turns them off), kept on every
// Qt: the activation after a box closed (window_activation.h), whose
// unchecked read of the focus window's platform window is still in Qt
// 6.11's source; and the end before Qt's Wayland teardown (wayland_exit.h),
// which may hang.

// Checked at run time too, kept on every Qt, for screen readers:
// - a key's key binding: Qt's interface for the default push button, which
//   the focused key is, gives "Enter" as its accelerator, and the AT-SPI
//   bridge hands that out as the binding of each action that has none; Orca
//   48 speaks it as a mnemonic, "r" (accessible_button.h; ui.tst_accessible_keys
//   and its .without_workarounds run).
// - the bridge's log: a warning for every question about an object that is
//   gone, hundreds for each closed box under Orca, for each text event of
//   the error box's label, for Orca 48's subscription to an event Qt never
//   sends and for Orca 51's question for the program's bus address, from Qt 6.8 (Qt 6.4 logs them as hidden debug messages)
//   (quiet_bridge_misses.h; ui.tst_bridge_log and its .without_workarounds
//   run; e2e.accessibility on Qt 6.8; the calculator's log in
//   tests/wayland/orca_on_wayland.py).
// - the keys on GNOME: Qt 6.8's Wayland input method leaves the compositor's
//   text input on for the whole window, and mutter 48 then tells the screen
//   reader of each key twice, once more as IBus hands it back; on mutter Qt
//   is asked for its IBus input method instead (ibus_on_mutter.h;
//   scripts/test-gnome, tst_orca_gnome.py's test_fault_without_the_workaround),
//   in IBus's synchronous mode (ibus_keys_in_order.h): without it a click
//   overtook the keys typed just before it (tst_window_gnome.py's
//   test_machine_speed).
//   Qt 6.4's Wayland input method knows none of mutter's text inputs, and
//   composes nothing on GNOME 43 (Debian 12): there too (tst_orca_gnome.py's
//   test_number_through_the_input_method).
// - the keys through IBus: Qt's IBus input method (6.4, 6.8) hands a key
//   that IBus gives back to the window straight from IBus's answer, not
//   through the window system's queue, and so into the wait for the screen
//   reader's answer about an earlier key, which it overtakes: a burst of
//   digits came out last first, on X11 as on Wayland. Such keys are held and
//   delivered after it, in order (screen_reader_keys.h; e2e.input_order's
//   test_ibus_fault_without_the_workaround). A key whose answer was in by
//   the time Qt looked went through the queue instead, and the held keys
//   overtook it ("1234567890123" as "1345678901232" on a busy machine):
//   IBus's synchronous mode sends every key through the queue
//   (ibus_keys_in_order.h).
// - the display's states: Qt's bridge says of no line edit that it is
//   single-line (6.4, 6.8, 6.11: Qt has a multi-line state only), and Orca
//   51 speaks by itself what Return inserts into an edit that is not, so a
//   number an input method commits into the display was heard from Orca
//   and again from the announcement Orca 43 and 48 need. The bridge's
//   answer for a line edit's states gets the single-line state added
//   (single_line_edits.h; e2e.accessibility's
//   test_single_line_is_all_the_workaround_adds; what Orca says, in
//   tests/wayland/orca_on_wayland.py's number_through_the_input_method).

// Kept on every Qt, in the class library: a line edit that comes out of an
// undo or a redo with its selection or its caret outside the text, which Qt 6.4,
// 6.8 and 6.11 all do (TEdit::KeepSelectionInTheText; ui.tst_edit,
// undoAndRedoGiveBackOnlyHeldTexts, fails without it on each).

// Not worked around, as a desktop does not meet it: Qt 6.11 registers the
// program with the desktop portal as it starts and again each time the
// portal comes onto the bus; when its own first call started the portal,
// the second registration goes out before the answer to the first has been
// read, the portal refuses it, and Qt logs a warning. Desktops start the
// portal before any program of the user's (tests/harness/plasma_session.py
// does the same; the calculator's log in tests/wayland/orca_on_wayland.py).

// Not worked around, as it is bounded: from Qt 6.8 on, each error box scales
// its icon anew into QPixmapCache, never found there again, up to the cache's
// limit (docs/testing.md, "Soak").
