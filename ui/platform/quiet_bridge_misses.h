#pragma once

// Qt's AT-SPI bridge logs a warning each time a screen reader asks about an
// object that is gone ("qt.accessibility.atspi: Could not find accessible on
// path: ..."). Orca goes on asking about a closed box's objects, hundreds of
// times a box, and the user's journal fills. Keeps exactly that warning out
// of the log; every other message goes on to the handler installed before.
// Goes on top of the handler installed at the first call; a later call
// changes nothing. Off with DENTAKU_WITHOUT_QT_WORKAROUNDS.
void QuietBridgeMisses();
