#!/usr/bin/env python3
"""A stand-in for a busy screen reader: it asks the AT-SPI registry for every
key, as Orca does, and takes its time before it leaves each one to the
program (never keeping one).

Usage: slow_key_listener.py SEED LEAST MOST

Each key waits a time drawn from SEED between LEAST and MOST seconds. Once
it listens it prints "listening"; then "key N" for the N-th key it answered,
each line flushed, so that a test knows when every key sent has had its
answer.
"""

import random
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PRESSED_AND_RELEASED = (1 << 0) | (1 << 1)
# Every combination of the eight modifiers the registry knows: a listener
# is asked only about keys held with a mask it registered.
MODIFIER_MASKS = range(1 << 8)


def main():
    seed, least, most = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
    rng = random.Random(seed)
    answered = 0

    def on_key(event, *_):
        nonlocal answered
        time.sleep(rng.uniform(least, most))
        answered += 1
        print(f"key {answered}", flush=True)
        return False  # the program's, not ours

    Atspi.init()
    listener = Atspi.DeviceListener.new(on_key)
    sync = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
    for mask in MODIFIER_MASKS:
        Atspi.register_keystroke_listener(listener, None, mask, PRESSED_AND_RELEASED, sync)
    print("listening", flush=True)
    Atspi.event_main()


if __name__ == "__main__":
    main()
