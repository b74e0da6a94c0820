#!/usr/bin/env python3
"""The calculator as a blind user hears it on GNOME's Wayland session: the
real Orca on a headless GNOME Shell (harness/orca_gnome.py), the keys sent
through mutter's RemoteDesktop API as a seat sends them; the steps of
orca_on_wayland.py, and the fault that ibus_on_mutter.h works around.

Usage: tst_orca_gnome.py PATH-TO-DENTAKU [PATH-TO-MINIMAL-WINDOW]

PATH-TO-MINIMAL-WINDOW: bench/minimal_window.cpp built, the plain Qt line
edit set beside the calculator's display under IBus with Anthy.

Exits 77 (skipped) when GNOME Shell, PipeWire, Orca or python3-gi is
missing.
"""

import functools
import os
import shutil
import subprocess
import sys

import orca_on_wayland
from harness.orca_gnome import OrcaOnGnome, missing_tools
from harness.waiting import DEFAULT_TIMEOUT, wait_until, witness

# GNOME's one input source Anthy, through IBus, composing in hiragana (its
# own default is Latin).
ANTHY_IN_HIRAGANA = (
    ("org.gnome.desktop.input-sources", "sources", "[('ibus', 'anthy')]"),
    ("org.freedesktop.ibus.engine.anthy.common", "input-mode", "0"),
)
# How IBus knows of Anthy's engine, and the engine's name.
ANTHY_COMPONENT = "/usr/share/ibus/component/anthy.xml"
ANTHY_ENGINE = "anthy"


def missing_input_method():
    """What of GNOME Shell's Japanese input method is not installed: IBus,
    Anthy's engine for it, GTK's bindings for the GTK entry beside it."""
    missing = [] if shutil.which("ibus-daemon") else ["ibus-daemon"]
    if not os.path.exists(ANTHY_COMPONENT):
        missing.append(ANTHY_COMPONENT)
    try:
        import gi
        gi.require_version("Gtk", "3.0")
    except (ImportError, ValueError):
        missing.append("GTK 3's bindings (gir1.2-gtk-3.0)")
    return missing


class GnomeOrcaTest(orca_on_wayland.WaylandOrcaTest):
    Desktop = OrcaOnGnome

    def wait_for_the_input_method(self):
        """GNOME Shell gives IBus its input source's engine once IBus has
        come up: keys typed before went into the display as they were,
        uncomposed, and Return committed nothing (1 run of 12 on a busy
        machine)."""
        env = self.desktop.client_env()
        said = []

        def anthy_engaged():
            done = subprocess.run(["ibus", "engine"], env=env, capture_output=True, text=True,
                                  timeout=DEFAULT_TIMEOUT)
            said[:] = [(done.stdout + done.stderr).strip()]
            return done.stdout.strip() == ANTHY_ENGINE
        with witness("IBus", lambda: f"`ibus engine` said: {said}"):
            wait_until(anthy_engaged, f"GNOME Shell to give IBus its engine {ANTHY_ENGINE}")

    def test_fault_without_the_workaround(self):
        """With Qt's own Wayland input method (the workaround off), mutter
        48 tells Orca of each key twice: as it comes, and again as IBus
        gives it back. Fails once mutter no longer does, and the workaround
        in ibus_on_mutter.h may go."""
        # Only Orca's count of the keys: no need to wait for Orca to
        # forget the objects it found dead.
        self.Desktop = functools.partial(OrcaOnGnome, heeds_objects=False)
        self.burst_heard_without_the_workarounds(2, "this mutter does not tell Orca of the keys itself")

    def test_number_through_the_input_method(self):
        """IBus with Anthy as GNOME Shell runs it (orca_on_wayland's steps).
        GNOME Shell's candidate popup marks its first candidate selected
        whenever IBus updates it (at the focus, while composing, at the
        commit), hidden or not; Orca 48 takes that for the focus and, at the
        next key, announces the window again: the calculator's, the plain
        Qt line edit's and the GTK entry's alike."""
        missing = missing_input_method()
        if missing:
            self.skipTest(f"missing {', '.join(missing)}")
        self.number_through_the_input_method(
            functools.partial(OrcaOnGnome, settings=ANTHY_IN_HIRAGANA), "１２")


if __name__ == "__main__":
    sys.exit(orca_on_wayland.main(GnomeOrcaTest, __doc__, missing_tools))
