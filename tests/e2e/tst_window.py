#!/usr/bin/env python3
"""The real calculator on a real X server, driven as a user drives it.

Usage: tst_window.py [--desktop-entry FILE] PATH-TO-DENTAKU [TEST...]

Starts a private Xvfb, runs the calculator there and works it with real X
input (xdotool through XTEST): clicks on the keys, typing into the display,
Enter on the notice dialog. The display is read back through the clipboard
(a click into the display, Ctrl+A, Ctrl+C), a capture of the window is
checked against the layout, and its X11 class against the desktop entry.

The executable runs under other names, hard links to (or copies of) the one
given, so that the caption of its boxes shows the naming rule at work: cut
before the first ".", lower case after the first character.
"""

import argparse
import os
import shutil
import sys
import unittest

from harness import form1_layout
from harness import processes
from harness import waiting
from harness import x_server
from harness.calculator_window import Calculator
from harness.program_output import ProgramOutput
from harness.waiting import wait_until
from harness.x_server import XServer

# A name whose caption differs from the name itself: Qt titles a window
# whose title is empty with the executable's name, which would hide an empty
# caption.
EXECUTABLE_NAME = "DENTAKU.E2E"
BOX_TITLE = "Dentaku"

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui",
                             "calculator", "desktop", "io.github.dentaku.Dentaku.desktop")



def inside(rect, x, y):
    left, top, width, height = rect
    return left <= x < left + width and top <= y < top + height


def covered(index, x, y):
    """Whether a control created after CONTROLS[index] covers the pixel."""
    return any(inside(rect, x, y) for _, *rect in form1_layout.CONTROLS[index + 1:])


def edge_pixels(rect):
    """The four border lines of a control, each as (pixel, outward step),
    the corners left out: styles round them."""
    left, top, width, height = rect
    right, bottom = left + width - 1, top + height - 1
    corner = 3
    for x in range(left + corner, right - corner + 1):
        yield (x, top), (0, -1)
        yield (x, bottom), (0, 1)
    for y in range(top + corner, bottom - corner + 1):
        yield (left, y), (-1, 0)
        yield (right, y), (1, 0)


def layout_faults(image, display_inside=(255, 255, 255)):
    """What of the layout the capture does not show, as a list of texts.
    `display_inside` is the colour of the empty display, or None where Qt
    takes a desktop's theme (on GNOME): then any one colour.

    Every control is drawn with a border line that is darker than both its
    neighbours across the line: the window's background or another control
    outside, the control's face inside. So, on each visible stretch of each
    control's outline, the line must be dark and the pixels either side of
    it light. A control moved or resized by a single pixel fails: its
    expected outline then runs through a face or the background.
    """
    faults = []
    if (image.width, image.height) != (form1_layout.WINDOW.width, form1_layout.WINDOW.height):
        return [f"capture is {image.width}x{image.height}"]
    contrast = 30  # lightness steps between a border line and its sides
    for index, (name, *rect) in enumerate(form1_layout.CONTROLS):
        checked = bad = 0
        for (x, y), (dx, dy) in edge_pixels(rect):
            if covered(index, x, y):
                continue
            line = image.lightness(x, y)
            sides = [(x + dx, y + dy), (x - dx, y - dy)]
            sides = [p for p in sides if not covered(index, *p)
                     and 0 <= p[0] < image.width and 0 <= p[1] < image.height]
            checked += 1
            if any(image.lightness(*p) < line + contrast for p in sides):
                bad += 1
        # A few pixels may touch a caret or a neighbour's rounded corner.
        if checked < 20 or bad > checked // 20:
            faults.append(f'"{name}": {bad} of {checked} outline pixels are not a border')

    # Inside the display's border: a white box, empty at rest (the caret
    # stands at its left end).
    left, top, width, height = form1_layout.RECTS["display"]
    colour = display_inside or image.pixel(left + 8, top + 3)
    grey = [(x, y) for x in range(left + 8, left + width - 2)
            for y in range(top + 3, top + height - 3) if image.pixel(x, y) != colour]
    if grey:
        faults.append(f"the display is not {colour} inside: {len(grey)} pixels, first {grey[0]}")

    # The window's background around the controls: uniform.
    background = image.pixel(2, 2)
    for spot in [(2, image.height - 3), (image.width - 3, 2), (image.width - 3, image.height - 3),
                 (120, 42), (200, 160)]:
        if image.pixel(*spot) != background:
            faults.append(f"background at {spot} is {image.pixel(*spot)}, not {background}")
    return faults


def ink_box(image, name, region=None):
    """Width and height of the dark pixels (the caption) inside a key's
    face, or inside `region` of it."""
    left, top, width, height = region or form1_layout.RECTS[name]
    dark = [(x, y) for x in range(left + 3, left + width - 3)
            for y in range(top + 3, top + height - 3) if image.lightness(x, y) < 128]
    if not dark:
        return (0, 0)
    xs, ys = [p[0] for p in dark], [p[1] for p in dark]
    return (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def executable_named(directory, name):
    path = os.path.join(directory, name)
    try:
        os.link(WindowTest.executable, path)
    except OSError:
        shutil.copy2(WindowTest.executable, path)
    return path


class WindowTest(unittest.TestCase):
    """One calculator, started under EXECUTABLE_NAME, for all of a class's
    tests."""
    executable = None  # set from the command line

    @classmethod
    def setUpClass(cls):
        cls.output = ProgramOutput("dentaku-e2e-")
        cls.addClassCleanup(cls.output.close)
        cls.addClassCleanup(cls.output.show)  # once the server has stopped the calculator
        cls.log = cls.output.file
        cls.server = cls.enterClassContext(XServer())
        cls.calc = Calculator(cls.server, executable_named(cls.output.folder, EXECUTABLE_NAME),
                              cls.log)

    def setUp(self):
        self.assertIsNone(self.calc.process.poll(), "the calculator has ended")


class AtRest(WindowTest):
    """The window as it comes up, before any input."""

    def test_a_window_placed_and_sized_by_its_design(self):
        self.assertEqual(self.calc.geometry, form1_layout.WINDOW)
        # Nothing else on the screen: no box, no second window.
        self.assertEqual(self.server.visible_windows(BOX_TITLE), [])

    def test_controls_drawn_at_their_layout_rectangles(self):
        faults = []

        def laid_out():
            nonlocal faults
            image = self.calc.capture()
            faults = layout_faults(image)
            return image if not faults else None

        try:
            image = wait_until(laid_out, "the window to show its layout")
        except waiting.Timeout as timeout:
            path = waiting.output_path("layout", ".png")
            self.calc.capture().write_png(path)
            self.fail("layout differs (capture in %s):\n  %s\n%s" % (path, "\n  ".join(faults), timeout))

        # "+", "=" and "-" have the larger font; "×" and "÷" the window's.
        # "+" and "×" are crosses of like size in one font. "×" overlaps
        # "+": measure "+" left of that.
        left, top, _, height = form1_layout.RECTS["+"]
        plus = ink_box(image, "+", (left, top, form1_layout.RECTS["×"][0] - left, height))
        times = ink_box(image, "×")
        self.assertGreater(min(times), 0, "no caption on ×")
        self.assertGreaterEqual(plus[0], 1.25 * times[0], f"+ {plus} × {times}")
        self.assertGreaterEqual(plus[1], 1.25 * times[1], f"+ {plus} × {times}")


class Calculations(WindowTest):
    """Clicks and typing; each case starts with AC."""

    def setUp(self):
        super().setUp()
        self.calc.clear()

    def test_key_sequences(self):
        cases = [
            ("1 2 + 3 =", "15"),
            ("2 + 3 × 4 =", "20"),
            ("7 - 3 =", "4"),
            ("5 + =", "10"),
            (". 5 0 =", "0.5"),
            ("1 ÷ 3 =", "0.333333333333333"),
            ("=", "0"),
        ]
        for keys, shown in cases:
            with self.subTest(keys=keys):
                self.calc.clear()
                self.calc.press_sequence(keys)
                self.assertEqual(self.calc.display(), shown)

    def test_digit_keys_go_past_the_typing_limit(self):
        self.calc.press(*["1"] * 14)
        self.assertEqual(self.calc.display(), "1" * 14)

    def test_typing_stops_at_thirteen_characters(self):
        self.calc.type_into_display("12345678901234")
        self.assertEqual(self.calc.display(), "1234567890123")
        self.calc.press("+", "1", "=")
        self.assertEqual(self.calc.display(), "1234567890124")

    def open_box(self, closing_key):
        """Waits for the box captioned with the application's title and
        closes it with `closing_key`; returns the box's geometry."""
        _, box = self.server.wait_for_window(BOX_TITLE)
        # Modal: a click on the main window meanwhile does nothing.
        self.calc.press("5")
        self.server.keys(closing_key)
        self.server.wait_for_no_window(BOX_TITLE)
        return box

    def test_zero_divisor_notice(self):
        self.calc.press_sequence("1 ÷ 0 =")
        box = self.open_box("Return")
        # Centred on the screen.
        self.assertLessEqual(abs(2 * box.x + box.width - self.server.width), 2, box)
        self.assertLessEqual(abs(2 * box.y + box.height - self.server.height), 2, box)
        # The focus is back on "=": typing goes nowhere.
        self.server.type("7")
        self.assertEqual(self.calc.display(), "1")

    def test_press_released_off_the_key(self):
        # The display loses the focus, and is refilled with 0, when the button
        # goes down; the key, released elsewhere, does nothing.
        x, y = self.calc.at("5")
        self.server.run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
        self.server.run("xdotool", "mousemove", str(self.calc.geometry.x + 4),
                        str(self.calc.geometry.y + 40), "mouseup", "1")
        self.assertEqual(self.calc.display(), "0")

    def test_activation_elsewhere_and_back(self):
        # Another program's window takes the focus and gives it back: the
        # display, empty after AC, has not been left for a key, so it is not
        # refilled with 0 (typing would then give 05).
        other = self.server.start(["xlogo", "-geometry", "64x64+600+100"], self.log)
        try:
            other_id, _ = self.server.wait_for_window("xlogo")
            self.server.run("xdotool", "windowfocus", "--sync", str(other_id))
            self.server.run("xdotool", "windowfocus", "--sync", str(self.calc.window_id))
            self.server.type("5")
            self.assertEqual(self.calc.display(), "5")
        finally:
            processes.stop_process(other)

    def test_error_box_for_text_that_is_no_number(self):
        self.calc.type_into_display("abc")
        self.calc.press("=")
        self.open_box("Return")
        self.assertEqual(self.calc.display(), "abc")


class BoxCaption(unittest.TestCase):
    """The boxes are captioned with the executable's name, cut before its
    first "." and lower case after the first character; the main window's
    caption stays Form1."""

    def test_caption_from_the_executable_name(self):
        cases = [
            ("DENTAKU", "Dentaku"),
            ("SAMPLE.PROG.EXE", "Sample"),
            ("dEnTaKu.bin", "dentaku"),
        ]
        for name, caption in cases:
            with self.subTest(name=name), XServer() as server, \
                    ProgramOutput("dentaku-e2e-") as output:
                calc = Calculator(server, executable_named(output.folder, name), output.file)
                calc.press_sequence("1 ÷ 0 =")
                server.wait_for_window(caption)
                server.keys("Escape")
                server.wait_for_no_window(caption)
                self.assertEqual(calc.display(), "1")

    def test_boxes_reached_by_keyboard_keep_the_window_caption(self):
        with XServer() as server, ProgramOutput("dentaku-e2e-") as output:
            calc = Calculator(server, executable_named(output.folder, "SAMPLE.PROG.EXE"),
                              output.file)
            # 0 ÷ 0, then "+": the zero divisor's notice. Tab walks from the
            # display to "+", "=", "×", "-" and "÷"; Enter presses the focused key.
            calc.type_into_display("0")
            server.keys("Tab", "Tab", "Tab", "Tab", "Tab", "Return")
            server.type("0")
            server.keys("Tab", "Return")
            server.wait_for_window("Sample")
            self.assertEqual(calc.caption(), "Form1")
            server.keys("Return")
            server.wait_for_no_window("Sample")
            # "+" gave the focus back to the display; abc there, then "+": an error box.
            calc.wait_for_focus()
            server.type("abc")
            server.keys("Tab", "Return")
            server.wait_for_window("Sample")
            server.keys("Return")
            server.wait_for_no_window("Sample")
            self.assertEqual(calc.caption(), "Form1")


class DesktopEntry(unittest.TestCase):
    """Docks and task bars match a window to its desktop entry by the
    window's X11 class: the class of the real program's window is the
    entry's StartupWMClass. Needs no layout: the package's own test runs it
    on the installed program and entry."""
    entry = DESKTOP_ENTRY  # --desktop-entry

    def test_window_class_is_the_entrys_startup_wm_class(self):
        with open(self.entry, encoding="utf-8") as entry:
            wanted = [line.strip().partition("=")[2] for line in entry
                      if line.startswith("StartupWMClass=")]
        self.assertEqual(len(wanted), 1, f"{self.entry} has no StartupWMClass")
        with XServer() as server, ProgramOutput("dentaku-e2e-") as output:
            calc = Calculator(server, WindowTest.executable, output.file)
            found = server.window_class(calc.window_id)
            self.assertIsNotNone(found, "the window has no WM_CLASS")
            self.assertEqual(found[1], wanted[0], f"WM_CLASS {found}")
            self.assertIsNone(calc.process.poll(), "the calculator ended with its window up")


def main():
    parser = argparse.ArgumentParser(description=__doc__.partition("\n")[0])
    parser.add_argument("executable", help="the calculator")
    parser.add_argument("tests", nargs="*", help="test classes or methods (all by default)")
    parser.add_argument("--desktop-entry", default=DESKTOP_ENTRY,
                        help="the desktop entry whose StartupWMClass the window's class must be "
                             "(by default the source tree's)")
    args = parser.parse_args()
    missing = x_server.missing_tools()
    if missing:
        sys.exit("missing X tools: " + ", ".join(missing) + " (scripts/install-deps installs them)")
    WindowTest.executable = os.path.abspath(args.executable)
    DesktopEntry.entry = args.desktop_entry
    unittest.main(argv=sys.argv[:1] + args.tests, verbosity=2)


if __name__ == "__main__":
    main()
