#!/usr/bin/env python3
"""The real calculator on KDE Plasma's Wayland session, worked with real
input and compared with what the same input gives on X11 (the checks of
window_on_wayland.py).

Usage: tst_window_plasma.py DENTAKU DENTAKU-REPLAY [TEST...]

kwin_wayland nested in a private Xvfb, with its Xwayland and the session's
buses (harness/plasma_session.py), runs the calculator as Plasma starts any
program. Clicks and keys go in through XTEST into the nesting Xvfb, which
kwin takes as its seat, each line's input in one burst as on X11; the
window is found on the Xvfb's own picture of kwin's output, where it
differs from the desktop behind it.

Exits 77 (skipped) when kwin_wayland, Xwayland, Xvfb or python3-gi is
missing. On Debian testing (kwin 6.7, Qt 6.11) a key sent right after a
click was taken before the click's release ("AC" clicked, then Right: the
focus went from "AC" to "7", and "AC" never acted), though kwin sent the
release before the key: Qt 6.11 held the release back behind the keys read
with it, in a plain Qt program too. The program keeps it from doing so
(ui/platform/pointer_frames_in_order.h; test_click_fault_without_the_workaround
shows the fault). kwin 5.27 and 6.3 (Debian 12, 13; Qt 6.4, 6.8) take them
in order.
"""

import sys

import window_on_wayland
from harness.image import Geometry
from harness.plasma_session import PlasmaSession, missing_tools
from harness.waiting import wait_until

SIZE = window_on_wayland.SIZE


class PlasmaWindowTest(window_on_wayland.WaylandWindowTest):
    """The calculator on kwin's output; its origin is in the nesting Xvfb's
    screen, where XTEST sends the input."""
    name = "plasma"
    background = None
    # Qt's KDE theme takes Breeze where it is installed (Plasma 6 brings it),
    # which draws the keys' outlines a pixel inside their edges, rounded, and
    # the display without one: the layout is read in Fusion, as elsewhere.
    LAYOUT_ENV = {"QT_STYLE_OVERRIDE": "Fusion"}

    @classmethod
    def bus_address(cls):
        return cls.session.bus.address

    def output(self):
        """The Geometry of kwin's output window on the Xvfb's screen."""
        _, geometry = self.session.output("the calculator's window on kwin's output")
        return geometry

    @classmethod
    def entered(cls):
        # The desktop behind the windows: the empty output's commonest
        # colour (kwin's black). Not the empty output itself: kwin 6.7 paints
        # a large picture of a pointer on an output with no window, gone
        # once a window shows, and the place it left would differ from it.
        _, cls.background = max(cls.session.empty_output.picture.convert("RGB").getcolors(
            1 << 24))
        return None

    def windows_bounds(self):
        """The bounds of what is not the desktop's colour on kwin's output;
        None where it shows no window (kwin 6.7's picture of a pointer is
        that of the empty output)."""
        from PIL import Image as Picture
        from PIL import ImageChops
        shot = self.screen()
        if shot == self.session.empty_output:
            return None
        picture = shot.picture.convert("RGB")
        plain = Picture.new("RGB", picture.size, self.background)
        bounds = ImageChops.difference(picture, plain).getbbox()
        if bounds is None:
            return None
        left, top, right, bottom = bounds
        output = self.output()
        return Geometry(output.x + left, output.y + top, right - left, bottom - top)

    def check_placement(self, calculator):
        # kwin 6.7 nested in Xvfb showed, on the first one or two pictures
        # taken after the window had become active, its output as with no
        # window (12 runs of 30, each time the same picture of its empty
        # output), though the calculator's surface stayed mapped
        # (WAYLAND_DEBUG): an old picture that kwin presents again, not the
        # calculator's doing. The window is waited for where it was found.
        wait_until(lambda: self.windows_bounds() == calculator.origin,
                   "the calculator's window where it was found", window_on_wayland.TIMEOUT,
                   interval=0.05)

    def locate(self, timeout):
        """The place kwin gives the new window, once the output shows a
        window there and nothing else. Known before any picture: a picture
        that kwin presents again late (check_placement) or a window that
        is leaving could show a window of the same size elsewhere, and the
        clicks would go there; one at this place is where the calculator's
        clicks belong, whichever picture showed it."""
        self.session.park_pointer()
        place = self.session.new_window_place(SIZE)
        return wait_until(lambda: self.windows_bounds() == place and place,
                          f"the calculator's window on kwin's output at {place}", timeout,
                          interval=0.1)

    def screen(self):
        return self.session.capture()

    def window_picture(self, calculator):
        output, origin = self.output(), calculator.origin
        return self.screen().crop(Geometry(origin.x - output.x, origin.y - output.y,
                                           origin.width, origin.height))

    # The seat: XTEST into the nesting Xvfb, as tst_input_order sends it to
    # its own X server (InputOrderTest's input_of).

    def actions_input(self, actions, calculator):
        return window_on_wayland.tst_input_order.keyboard_burst(actions, calculator.origin)

    def send(self, burst):
        self.session.x.run("xdotool", *burst, timeout=window_on_wayland.TIMEOUT)


if __name__ == "__main__":
    sys.exit(window_on_wayland.main(PlasmaWindowTest, __doc__, missing_tools, PlasmaSession))
