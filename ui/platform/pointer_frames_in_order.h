#pragma once

// Qt 6.11's Wayland plugin holds back a pointer frame that comes less than
// 100 µs after the one before it, as when events were read in one batch (the
// program was busy, or the click came at machine speed), and delivers it
// from a 0 ms timer; the keys read in the same batch go on at once. A click
// with keys right behind it was then taken as press, keys, release: a Tab
// took the focus from the pressed key, which dropped its press, and the
// release clicked nothing.
//
// The plugin holds frames back only while Qt::AA_CompressHighFrequencyEvents
// is set, which it sets as it starts and reads at each frame: this clears it
// on Wayland, so that the pointer's events and the keys go in the order they
// came, as with Qt 6.8 and on X11, where nothing changes. Off with
// DENTAKU_WITHOUT_QT_WORKAROUNDS.
//
// To be called once the application object is built.
void KeepPointerFramesInOrderWithKeys();
