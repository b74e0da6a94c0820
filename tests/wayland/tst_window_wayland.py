#!/usr/bin/env python3
"""The real calculator on a Wayland desktop, driven as a user drives it.

Usage: tst_window_wayland.py [--desktop weston|sway] PATH-TO-DENTAKU

Starts a private Weston (or sway: desktops.py) nested in a private Xvfb and
runs the calculator there as a Wayland session starts any program: no Qt
platform named, an X server beside the compositor. Input goes to Weston's
X window through XTEST (xdotool) and reaches the calculator as Wayland
input: clicks on the keys, typing into the display, Enter on the notice.
sway offers xdg_activation_v1, which Qt uses when the focus goes back to
the calculator after the notice.
The display is read through the Wayland clipboard (a click into the
display, Ctrl+A, Ctrl+C, then wl-paste).

The window is drawn without Qt's own title bar, so that its bounds on
Weston's output are those of its client area, found by its pixels.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness.form1_layout import RECTS, WINDOW
from harness import desktops
from harness.weston_session import Weston
from harness.processes import stop_process
from harness.program_output import ProgramOutput
from harness.waiting import DEFAULT_TIMEOUT, Timeout, output_path, wait_until

TOOLS = ("wl-copy", "wl-paste")


def differs(pixel, other):
    """Whether two pixels differ by more than mutter's dithering of its
    desktop, which changes from frame to frame."""
    return max(abs(a - b) for a, b in zip(pixel, other)) > 8


class WaylandCalculator(unittest.TestCase):
    """One calculator on one compositor for all the tests."""
    executable = None  # set from the command line
    desktop = "weston"

    @classmethod
    def setUpClass(cls):
        cls.output = ProgramOutput("dentaku-wayland-")
        cls.addClassCleanup(cls.output.close)
        cls.addClassCleanup(cls.output.show)  # once the desktop has stopped the calculator
        cls.log = cls.output.file
        cls.weston = cls.enterClassContext(desktops.CLASSES[cls.desktop]())
        env = cls.weston.env()
        env["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1"
        cls.process = cls.weston.start([cls.executable], cls.log, env)
        cls.box = cls.weston.wait_for_window_box(
            lambda box: box[2:] == (WINDOW.width, WINDOW.height),
            f"a window of {WINDOW.width}x{WINDOW.height} on Weston's output")

    def setUp(self):
        # A compositor that went away ends the calculator too: name the first.
        self.weston.require_running("the start of a test")
        self.assertIsNone(self.process.poll(), "the calculator has ended")
        self.press("AC")

    # Input and reading back

    def at(self, name):
        left, top, width, height = RECTS[name]
        return self.box[0] + left + width // 2, self.box[1] + top + height // 2

    def press(self, *names):
        for name in names:
            self.weston.click(*self.at(name))

    def type_into_display(self, text):
        self.weston.click(*self.at("display"))
        self.weston.x.keys("ctrl+a")
        self.weston.x.type(text)

    def display(self):
        """The display's text, copied from it to the clipboard. A marker goes
        to the clipboard first: the copy, and every input sent before it,
        has happened once the clipboard holds something else."""
        marker = "\x01 nothing copied yet \x01"
        # wl-copy serves the marker until another client takes the clipboard.
        # Nested mutter lets a client take it only with the keyboard's focus,
        # which it gives wl-copy's own little surface only now and then: there
        # (scripts/test-desktops, never ./test) the marker is offered again.
        offers = 3 if self.desktop == "mutter" else 1
        for offer in range(offers):
            copier = self.weston.start(["wl-copy", "--foreground", marker], subprocess.DEVNULL)
            try:
                wait_until(lambda: self.clipboard() == marker, "the marker on the clipboard",
                           DEFAULT_TIMEOUT / offers)
                break
            except Timeout:
                stop_process(copier)
                if offer == offers - 1:
                    raise
        self.weston.click(*self.at("display"))
        self.weston.x.keys("ctrl+a", "ctrl+c")

        def copied():
            text = self.clipboard()
            return text if text not in (None, marker) else None

        return wait_until(copied, "the display's text on the clipboard")

    def clipboard(self):
        done = subprocess.run(["wl-paste", "--no-newline"], env=self.weston.env(),
                              capture_output=True, timeout=DEFAULT_TIMEOUT)
        if done.returncode != 0:
            self.weston.require_running("wl-paste")
            return None
        return done.stdout.decode()

    def parked_capture(self):
        """The output, with the pointer moved off it (Weston draws its cursor)."""
        self.weston.x.run("xdotool", "mousemove", str(self.weston.x.width - 1),
                          str(self.weston.x.height - 1))
        return self.weston.capture()

    def changed_beside(self, reference, *names):
        """Whether the output differs from `reference` in 400 pixels or more
        outside the named controls of the calculator (and their focus
        frames, a few pixels around them): another window, which Weston may
        place anywhere, over the calculator's too. A box is larger."""
        image = self.parked_capture()
        margin = 6
        skipped = [(self.box[0] + left - margin, self.box[1] + top - margin,
                    width + 2 * margin, height + 2 * margin)
                   for left, top, width, height in (RECTS[name] for name in names)]
        changed = 0
        for y in range(image.height):
            for x in range(image.width):
                if differs(image.pixel(x, y), reference.pixel(x, y)) and not any(
                        left <= x < left + width and top <= y < top + height
                        for left, top, width, height in skipped):
                    changed += 1
        return changed >= 400

    # The tests

    def test_qt_chose_wayland(self):
        # The calculator went to the compositor, not to the X server beside
        # it: no X window is the calculator's (others may be there: a
        # session bus started through X makes one).
        self.weston.output("the output window of a Wayland session")
        self.assertEqual(self.weston.x.windows_of(self.process.pid), [])

    def test_clicks(self):
        cases = [
            ("1 2 + 3 =", "15"),
            ("2 + 3 × 4 =", "20"),
            (". 5 0 =", "0.5"),
        ]
        for keys, shown in cases:
            with self.subTest(keys=keys):
                self.press("AC", *keys.split())
                self.assertEqual(self.display(), shown)

    def test_typing_stops_at_thirteen_characters(self):
        self.type_into_display("12345678901234")
        self.assertEqual(self.display(), "1234567890123")
        self.press("+", "1", "=")
        self.assertEqual(self.display(), "1234567890124")

    def wait_for_output(self, condition, what):
        """wait_until, with a capture of the output kept when it fails."""
        try:
            wait_until(condition, what)
        except Timeout as timeout:
            path = output_path("output", ".png")
            self.weston.capture().write_png(path)
            self.fail(f"{timeout}\ncapture of the output in {path}")

    def test_zero_divisor_notice(self):
        self.press("1", "÷", "0")
        self.assertEqual(self.display(), "0")
        # Besides the notice, "=" changes the display, which it takes the
        # focus from, and itself.
        before = self.parked_capture()
        self.press("=")
        self.wait_for_output(lambda: self.changed_beside(before, "display", "="), "the notice")
        self.weston.x.keys("Return")
        self.wait_for_output(lambda: not self.changed_beside(before, "display", "="),
                             "the notice to close")
        # The focus is back on "=": typing goes nowhere.
        self.weston.x.type("7")
        self.assertEqual(self.display(), "1")


def differing_pixels(one, other):
    return sum(differs(one.pixel(x, y), other.pixel(x, y))
               for y in range(one.height) for x in range(one.width))


class CompositorGoesAway(unittest.TestCase):
    """A compositor that ends under the running calculator, with the window
    idle or a notice open, ends the program with a message and a status
    other than 0, soon: never a hang."""

    def test_compositor_killed(self):
        for notice in (False, True):
            with self.subTest(notice=notice), \
                    desktops.CLASSES[WaylandCalculator.desktop]() as desktop, \
                    tempfile.TemporaryFile("w+") as log:
                env = desktop.env()
                env["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1"
                process = desktop.start([WaylandCalculator.executable], log, env)
                box = desktop.wait_for_window_box(
                    lambda box: box[2:] == (WINDOW.width, WINDOW.height), "the window")
                if notice:
                    def press(name):
                        left, top, width, height = RECTS[name]
                        desktop.click(box[0] + left + width // 2, box[1] + top + height // 2)

                    for name in ("1", "÷", "0"):
                        press(name)
                    desktop.park_pointer()
                    before = desktop.capture()
                    press("=")
                    desktop.park_pointer()
                    # A notice changes far more pixels than a focus frame.
                    wait_until(lambda: differing_pixels(before, desktop.capture()) > 2000,
                               "the notice")
                desktop.process.kill()
                try:
                    status = process.wait(timeout=DEFAULT_TIMEOUT)
                except subprocess.TimeoutExpired:
                    self.fail("the calculator still runs after its compositor ended")
                log.seek(0)
                self.assertNotEqual(status, 0)
                self.assertGreater(status, 0, "ended by a signal")
                self.assertIn("Wayland connection broke", log.read())


class HighDensityOutput(unittest.TestCase):
    """On an output of scale 2 (Weston's), the window is drawn at twice the
    pixels of its layout and shown one to one: a buffer twice as wide and
    high as the layout, declared of scale 2, so that the compositor does not
    stretch it (which would make it soft)."""

    def test_scale_two(self):
        if WaylandCalculator.desktop != "weston":
            self.skipTest("Weston's output scale is the one set here")
        with desktops.Weston(scale=2) as weston, tempfile.TemporaryFile("w+") as log:
            env = weston.env()
            env.update(QT_WAYLAND_DISABLE_WINDOWDECORATION="1", WAYLAND_DEBUG="client")
            weston.start([WaylandCalculator.executable], log, env)
            width, height = 2 * WINDOW.width, 2 * WINDOW.height
            weston.wait_for_window_box(lambda box: box[2:] == (width, height),
                                       f"a window of {width}x{height} on the output")
            log.seek(0)
            requests = log.read()
        # libwayland writes a new object's id after "@" up to 1.22, after "#" since.
        self.assertRegex(requests, rf"create_buffer\(new id wl_buffer[@#]\d+, \d+, {width}, {height},")
        # The window's surface, not the pointer's (Qt 6.11 sets the pointer's
        # scale 1 before its output is known), is drawn at scale 2 only.
        surface = re.search(r"get_xdg_surface\(new id xdg_surface[@#]\d+, (wl_surface[@#]\d+)\)",
                            requests)
        self.assertIsNotNone(surface, "no xdg surface made")
        scales = re.findall(re.escape(surface.group(1)) + r"\.set_buffer_scale\((\d+)\)", requests)
        self.assertEqual(set(scales), {"2"}, scales)


PLUGINS = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms"


def can_hide_files():
    done = subprocess.run(["unshare", "--mount", "true"], capture_output=True)
    return done.returncode == 0


@unittest.skipUnless(can_hide_files(), "needs unshare --mount (root) to hide Qt's plugins")
class WithoutQtWayland(unittest.TestCase):
    """Without qt6-wayland (its platform plugins hidden in a private mount
    namespace), the program on a Wayland session falls back to X, as any Qt
    program does."""

    def test_falls_back_to_x(self):
        if WaylandCalculator.desktop != "weston":
            self.skipTest("the same on every desktop: run on Weston's")
        # libqwayland-generic.so and the like up to Qt 6.9, one libqwayland.so since.
        plugins = glob.glob(os.path.join(PLUGINS, "libqwayland*.so"))
        self.assertTrue(plugins, f"no Wayland platform plugin in {PLUGINS} to hide")
        hide = (f"for f in {' '.join(plugins)}; do mount --bind /dev/null $f; done; "
                f'exec "$0"')
        with Weston("x11") as weston, tempfile.TemporaryFile("w+") as log:
            weston.start(["unshare", "--mount", "sh", "-c", hide,
                          WaylandCalculator.executable], log)
            weston.x.wait_for_window("Form1")


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--desktop" and args[1] in desktops.DESKTOPS:
        WaylandCalculator.desktop = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.exit(__doc__)
    missing = desktops.missing_tools(WaylandCalculator.desktop) + [
        t for t in TOOLS if shutil.which(t) is None]
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (scripts/install-deps installs them)")
    WaylandCalculator.executable = os.path.abspath(args[0])
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
