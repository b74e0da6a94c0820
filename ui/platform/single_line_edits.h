#pragma once

// Qt's AT-SPI bridge says of no line edit that it is single-line: Qt has a
// multi-line state only, and the bridge maps nothing to AT-SPI's single-line
// one (Qt 6.4 to 6.11). Orca 51 speaks by itself what Return inserts into an
// edit that is not single-line, so a number an input method commits into the
// display with Return was heard from Orca and again from the program's own
// announcement, which Orca 43 and 48 need; GTK's entry is single-line, and
// Orca 51 is quiet there. Once the bridge is on the accessibility bus, its
// answer to a screen reader asking for a line edit's states gets the
// single-line state added; every other call goes to the bridge as it came.
// Installed at the first call; off with DENTAKU_WITHOUT_QT_WORKAROUNDS.
void SayLineEditsAreSingleLine();
