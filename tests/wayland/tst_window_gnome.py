#!/usr/bin/env python3
"""The real calculator on GNOME's Wayland session, worked with real input
and compared with what the same input gives on X11 (the checks of
window_on_wayland.py).

Usage: tst_window_gnome.py DENTAKU DENTAKU-REPLAY [TEST...]

A headless GNOME Shell (harness/gnome_session.py) runs the calculator as
the shell starts any program. The window is found on a screenshot of the
monitor; clicks and keys go in through mutter's RemoteDesktop API, as a
remote seat sends them, one call each, back to back; Qt takes GNOME's
colours.

Exits 77 (skipped) when GNOME Shell, PipeWire, Xvfb or python3-gi is
missing, and on Debian testing (forky) while its GNOME Shell refuses the
harness its screenshot service: the window cannot be found there. Anywhere
else a refusal is a failure.
"""

import platform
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
        try:
            cls.empty = cls.session.screenshot()
        except Exception as error:
            if not screenshots_refused_on_testing(error):
                raise
            return (f"the GNOME Shell of Debian testing ({REFUSING_RELEASE}) refuses the "
                    f"harness its screenshots: {error}")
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
            if kind == "click":
                x, y = points[what]
                self.session.click(origin.x + x, origin.y + y)
            else:
                self.session.keys(*what)


# Debian testing's GNOME Shell answers the harness's screenshots with
# "AccessDenied: Screenshot is not allowed"; Debian 12's and 13's take them.
REFUSING_RELEASE = "forky"


def screenshots_refused_on_testing(error):
    release = platform.freedesktop_os_release().get("VERSION_CODENAME")
    return release == REFUSING_RELEASE and "Screenshot is not allowed" in str(error)


if __name__ == "__main__":
    sys.exit(window_on_wayland.main(GnomeWindowTest, __doc__, missing_tools,
                                    lambda: GnomeSession(settings=PLAIN_DESKTOP)))
