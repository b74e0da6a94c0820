#pragma once

// Qt's IBus input method hands each key to IBus and goes on; the key comes
// back by one of two ways: from IBus's answer, straight to the window (even
// inside the wait for the screen reader's answer about an earlier key), or,
// when the answer is already in by the time Qt looks (a busy machine), into
// the window system's queue, which that wait leaves alone. A burst typed
// through IBus under a screen reader then lost its order: "1234567890123"
// came out once as "1345678901232", most likely the "2" having gone the
// second way; and a click right after typing overtook the last key.
//
// This asks Qt's IBus input method for IBus's synchronous mode, where it
// waits for IBus to answer each key and every key goes the second way, in
// the order typed, with the clicks. An IBUS_ENABLE_SYNC_MODE of the user's
// is kept. Off with DENTAKU_WITHOUT_QT_WORKAROUNDS.
//
// To be called before the application object is built.
void AnswerIBusKeysInOrder();
