#!/usr/bin/env python3
"""The real calculator on GNOME's Wayland session, worked with real input
and compared with what the same input gives on X11 (the checks of
window_on_wayland.py).

Usage: tst_window_gnome.py DENTAKU DENTAKU-REPLAY [TEST...]

A headless GNOME Shell (harness/gnome_session.py) runs the calculator as
the shell starts any program. The window is found on a frame of the
monitor's screen cast; clicks and keys go in through mutter's RemoteDesktop
API, as a remote seat sends them, one call each, back to back; Qt takes
GNOME's colours.

Exits 77 (skipped) when GNOME Shell, PipeWire, Xvfb or python3-gi is
missing. On GNOME Shell 50 (Debian testing, Qt 6.11) a click on a key with
keys right behind it focused the key and did not press it, now and then (4
of 13 runs of the focus moves), before the program kept Qt 6.11 from holding
the click's release back behind the keys
(ui/platform/pointer_frames_in_order.h; test_click_fault_without_the_workaround
shows it).
"""

import sys

import window_on_wayland
from harness.gnome_session import PLAIN_DESKTOP, GnomeSession
from harness.gnome_session import missing_tools
from harness.input_scripts import click_points, line_input


class GnomeWindowTest(window_on_wayland.WaylandWindowTest):
    """The calculator on GNOME Shell's monitor; `empty` is the monitor's
    shot before any window, which a new window is found against."""
    name = "gnome"
    empty = None

    @classmethod
    def entered(cls):
        cls.empty = cls.session.screenshot()
        return None

    @classmethod
    def bus_address(cls):
        return cls.session.session_address

    def locate(self, timeout):
        return self.session.new_window(self.empty, window_on_wayland.SIZE,
                                       "the calculator's window", timeout)

    def windows_bounds(self):
        return self.session.windows_bounds(self.empty)

    def wait_for_empty_screen(self):
        self.session.wait_for_empty_desktop(self.empty, window_on_wayland.TIMEOUT)

    def screen(self):
        return self.session.screenshot()

    def window_picture(self, calculator):
        return self.screen().crop(calculator.origin)

    # The seat: one RemoteDesktop call for each click and key.

    def input_of(self, line, calculator):
        return [(kind, what, calculator.origin) for kind, what in line_input(line)]

    def actions_input(self, actions, calculator):
        return [(kind, [what] if kind == "key" else what, calculator.origin)
                for kind, what in actions]

    def send(self, burst):
        points = click_points()
        for kind, what, origin in burst:
            if kind in ("key", "keys"):
                self.session.keys(*what)
                continue
            x, y = points[what]
            if kind == "click":
                self.session.click(origin.x + x, origin.y + y)
            else:  # the button held down on a key ("press") or let go there
                self.session.move(origin.x + x, origin.y + y)
                self.session.button(kind == "press")


if __name__ == "__main__":
    sys.exit(window_on_wayland.main(GnomeWindowTest, __doc__, missing_tools,
                                    lambda: GnomeSession(settings=PLAIN_DESKTOP)))
