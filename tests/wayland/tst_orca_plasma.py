#!/usr/bin/env python3
"""The calculator as a blind user hears it on KDE Plasma's Wayland session:
the real Orca on kwin_wayland with its Xwayland (harness/orca_plasma.py),
the keys sent into the Xvfb kwin is nested in, which kwin takes as its
keyboard; the steps of orca_on_wayland.py.

Usage: tst_orca_plasma.py PATH-TO-DENTAKU [PATH-TO-MINIMAL-WINDOW]

PATH-TO-MINIMAL-WINDOW: bench/minimal_window.cpp built, the plain Qt line
edit set beside the calculator's display under Fcitx5 with Anthy.

Exits 77 (skipped) when kwin_wayland, Xwayland, Orca or python3-gi is
missing.
"""

import functools
import sys

import orca_on_wayland
from harness import fcitx5
from harness.orca_plasma import OrcaOnPlasma, missing_tools


class PlasmaOrcaTest(orca_on_wayland.WaylandOrcaTest):
    Desktop = OrcaOnPlasma

    def test_keys_once_with_qts_own_input_method(self):
        """With Qt's own Wayland input method, which leaves the compositor's
        text input on for the whole window (the workarounds off), kwin still
        tells Orca of each key once: the doubling that ibus_on_mutter.h
        works around is mutter's, and that workaround stays off here."""
        self.burst_heard_without_the_workarounds(1, "this kwin leaves the keys to the programs' bridges")

    def test_number_through_the_input_method(self):
        """Fcitx5 as kwin's input method, the programs composing through
        kwin's text input (orca_on_wayland's steps), with Anthy, whose
        digits are half width: Mozc's server will not run as root, as the
        throwaway systems' tests do."""
        if fcitx5.missing_tools():
            self.skipTest(f"missing {', '.join(fcitx5.missing_tools())}")
        self.number_through_the_input_method(functools.partial(
            OrcaOnPlasma, input_method=functools.partial(fcitx5.input_method, engine="anthy")),
            "12")


if __name__ == "__main__":
    sys.exit(orca_on_wayland.main(PlasmaOrcaTest, __doc__, missing_tools))
