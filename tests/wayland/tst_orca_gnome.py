#!/usr/bin/env python3
"""The calculator as a blind user hears it on GNOME's Wayland session: the
real Orca on a headless GNOME Shell (harness/orca_gnome.py), the keys sent
through mutter's RemoteDesktop API as a seat sends them.

Usage: tst_orca_gnome.py PATH-TO-DENTAKU

The same steps as on the X11 desktop (tests/e2e/tst_orca.py: the window,
Tab through every key, 12 + 3 =, the notice, the error box, Orca's own keys),
and on top: every key the seat pressed reached Orca once, no more, whether
pressed at machine speed on the keys or typed into the display.

Exits 77 (skipped) when GNOME Shell, PipeWire, Orca or python3-gi is
missing.
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import tst_orca  # noqa: E402
from harness.orca_gnome import OrcaOnGnome, missing_tools  # noqa: E402
from harness.waiting import wait_until  # noqa: E402

# A burst of Tabs at machine speed, a full round of the window's 18 stops
# and some more.
BURST = 25


# One key by the names it goes by: mutter names Shift+Tab by its keysym,
# ISO_Left_Tab; on GNOME 43 the keys come to Orca from the calculator's
# bridge, which names them as Qt's does (Backtab, and Return for keypad
# Enter too).
SAME_KEY = {"ISO_Left_Tab": "Tab", "Backtab": "Tab", "KP_Enter": "Return"}


class SeatAsServer:
    """The seat under the names the X11 steps use for their X server."""

    def __init__(self, gnome):
        self.gnome = gnome

    def keys(self, *names):
        self.gnome.keys(*names)

    def type(self, text):
        self.gnome.type(text)


class GnomeOrcaTest(tst_orca.OrcaTest):
    def run_in(self, locale):
        self.words = tst_orca.WORDS[locale]
        self.locale = locale
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        with OrcaOnGnome(locale) as desktop:
            self.desktop = desktop
            desktop.server = SeatAsServer(desktop.gnome)
            # The presses from here on are the ones Orca hears.
            self.first_press = len(desktop.gnome.presses)
            app = desktop.start([self.executable], log)
            try:
                self.window_appears()
                self.each_key_heard_once()
                self.tab_through_the_keys()
                self.calculation()
                self.notice()
                self.error_box()
                self.orca_keys_stay_orcas()
                self.all_presses_heard_once()
            finally:
                desktop.stop(app)

    def test_fault_without_the_workaround(self):
        """With Qt's own Wayland input method (the workaround off), mutter
        48 tells Orca of each key twice: as it comes, and again as IBus
        gives it back. Fails once mutter no longer does, and the workaround
        in ibus_on_mutter.h may go."""
        self.words, self.locale = tst_orca.WORDS["C.UTF-8"], "C.UTF-8"
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        with OrcaOnGnome(self.locale) as desktop:
            if not desktop.gnome.has_keyboard_monitor():
                self.skipTest("this mutter does not tell Orca of the keys itself")
            self.desktop = desktop
            app = desktop.start([self.executable], log, DENTAKU_WITHOUT_QT_WORKAROUNDS="1")
            try:
                self.window_appears()
                before = desktop.presses("Tab")
                desktop.gnome.keys(*["Tab"] * BURST)
                self.heard(lambda: desktop.presses("Tab") - before, 2 * BURST, "Tab")
            finally:
                desktop.stop(app)

    def test_beside_the_users_own_orca(self):
        self.skipTest("an X11 desktop's case")

    def test_blind_use_in_japanese(self):
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        if "ja_JP.utf8" not in locales:
            self.skipTest("no ja_JP.UTF-8 locale here")
        super().test_blind_use_in_japanese()

    # Steps

    def window_appears(self):
        # No X window to find: the frame is known by what Orca says of it.
        said = self.until(0, lambda s: any(u.startswith("Form1") for u in s) and
                          any(u.startswith(self.words["display"] + " ") for u in s),
                          "the window and the display")
        self.assertEqual(sum(u.startswith("Form1") for u in said), 1, said)

    def each_key_heard_once(self):
        """From the display, a burst of Tabs round the window and back: Orca
        is told of each once."""
        before = self.desktop.presses("Tab")
        self.desktop.gnome.keys(*["Tab"] * BURST)
        self.heard(lambda: self.desktop.presses("Tab") - before, BURST, "Tab")
        # BURST Tabs from the display end BURST % 18 stops on; back to it.
        self.desktop.gnome.keys(*["Tab"] * (18 - BURST % 18))
        self.quiet()

    def all_presses_heard_once(self):
        """Every press the seat sent since Orca came, in order, is a press
        Orca was told of, once: the Tabs on the keys, the digits and letters
        typed into the display, Return on the boxes, Orca's own keys."""
        sent = self.desktop.gnome.presses[self.first_press:]
        told = lambda: [name for pressed, name in self.desktop.key_events() if pressed]  # noqa: E731
        wait_until(lambda: len(told()) >= len(sent), f"Orca to be told of {len(sent)} presses")
        self.quiet()
        self.assertEqual([SAME_KEY.get(n, n) for n in told()], [SAME_KEY.get(n, n) for n in sent],
                         "the presses Orca was told of")

    # Helpers

    def heard(self, count, expected, key):
        wait_until(lambda: count() >= expected, f"Orca to be told of {expected} {key}")
        self.quiet()
        self.assertEqual(count(), expected, f"presses of {key} Orca was told of")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    GnomeOrcaTest.executable = os.path.abspath(sys.argv[1])
    missing = missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)}", file=sys.stderr)
        return 77
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
