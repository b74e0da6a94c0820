#pragma once

// Qt's AT-SPI bridge logs a warning each time a screen reader asks about an
// object that is gone ("qt.accessibility.atspi: Could not find accessible on
// path: ..."), each time a label without a text interface changes its text
// ("Received text event for invalid interface."), and for each event a
// screen reader asks for that Qt does not send ("Subscription string not
// handled: ..."), and when Orca 51 asks for the program's own bus address,
// which Qt does not give. Orca goes on asking about a closed box's objects, hundreds
// of times a box, and the user's journal fills. Keeps exactly those warnings
// out of the log; every other message goes on to the handler installed before.
// Goes on top of the handler installed at the first call; a later call
// changes nothing. Off with DENTAKU_WITHOUT_QT_WORKAROUNDS.
void QuietBridgeMisses();
