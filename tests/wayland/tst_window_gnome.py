#!/usr/bin/env python3
"""The real calculator on GNOME's Wayland session, worked with real input
and compared with what the same input gives on X11.

Usage: tst_window_gnome.py DENTAKU DENTAKU-REPLAY [TEST...]

A headless GNOME Shell (harness/gnome_session.py) runs the calculator as
the shell starts any program: no Qt platform named, so Qt takes Wayland.
The window is found on a frame of the monitor's screen cast; clicks and keys go in
through mutter's RemoteDesktop API, as a remote seat sends them; the window
is read over AT-SPI, as a screen reader reads it.

- The window's controls are drawn at their layout rectangles, as on X
  (in GNOME's colours, which Qt takes there).
- The golden replay scripts and generated ones, played as clicks and
  typing at machine speed as on X11 (tests/e2e/tst_input_order.py): every
  box and every display after a line is what the headless replay gives.
- The golden scripts replayed on the wayland platform inside the program
  (dentaku-replay), boxes and all, print their .expected output.
- The notice and the error box: each read, closed with Enter, and the focus
  back on the key that was pressed, so that typing then goes nowhere.
- Focus moves (Tab, Shift+Tab, arrows, space, clicks): the same burst moves
  the focus through the same keys as on a private X server beside it.
- A digit typed into the display, then Tabs and space at once: the digit,
  which goes through IBus, and the keys behind it act as on that X server.

Exits 77 (skipped) when GNOME Shell, PipeWire, Xvfb or python3-gi is
missing, and on GNOME Shell 50 and later (Debian testing) unless
DENTAKU_ANY_GNOME=1 (scripts/test-desktop-orca sets it): there the first
key sent to the calculator, a Return on a notice opened by clicks, was lost
in 3 or more of 9 whole runs (5 failed; in one the focus moves alone
differed from X11's) and in most runs of that test alone; a key sent to
the session before the calculator started avoided it. Cause not yet found.
"""

import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import tst_input_order  # noqa: E402
import tst_window  # noqa: E402
from harness import atspi_client, x_server  # noqa: E402
from harness.atspi_client import AccessibleCalculator, descendants, pump  # noqa: E402
from harness.form1_layout import WINDOW  # noqa: E402
from harness.gnome_session import (FIRST_KEY_LOST_FROM, PLAIN_DESKTOP, GnomeSession,  # noqa: E402
                                   shell_version)
from harness.gnome_session import missing_tools as missing_session_tools  # noqa: E402
from harness.input_scripts import GOLDEN, click_points, headless_steps, line_input  # noqa: E402
from harness.input_scripts import script_events  # noqa: E402
from harness.replay_runs import first_difference, golden_cases, play  # noqa: E402
from harness.waiting import output_path, Timeout, wait_until  # noqa: E402
from harness.x_server import XServer  # noqa: E402

TIMEOUT = tst_input_order.TIMEOUT
# The focus moves end with a click into the display: once the display has
# taken the focus, every move before it has been made.
LAST_MOVE = ("click", "display")
# The accessible names of "=" and of the display, in the C locale.
EQUALS, DISPLAY = "Equals", "Display"


class SessionBuses:
    """The GNOME session's buses as atspi_client.connect() takes them."""

    def __init__(self, gnome):
        self.gnome = gnome

    def env(self, base):
        return {**base, "DBUS_SESSION_BUS_ADDRESS": self.gnome.session_address}


class GnomeWindowTest(tst_input_order.InputOrderTest):
    """The calculator on GNOME; the X11 runs it is compared with on a
    private Xvfb whose programs use the GNOME session's buses."""
    gnome = empty = x = None

    # The GNOME seat, for InputOrderTest's play()

    def start_calculator(self):
        env = self.gnome.env()
        # Qt draws no title bar of its own: the window's picture on the
        # monitor is its client area, as on X.
        env.update(QT_WAYLAND_DISABLE_WINDOWDECORATION="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        size = (WINDOW.width, WINDOW.height)

        def locate(_env, timeout):
            return None, self.gnome.new_window(self.empty, size, "the calculator's window",
                                               timeout)
        # The windows of the calculators and replays before it gone first.
        self.gnome.wait_for_empty_desktop(self.empty, TIMEOUT)
        calculator = AccessibleCalculator(self.gnome, env, self.executable, self.log, TIMEOUT,
                                          locate)
        self.addCleanup(calculator.close)
        # Keys reach it once the shell has given it the keyboard.
        atspi_client.wait_for(lambda: self.frame_state(calculator, atspi_client.Atspi.StateType.ACTIVE),
                              "the calculator's window to be active", TIMEOUT)
        # Every click lands where it is meant to only if the window found is
        # the calculator's, where it stays.
        self.assertEqual(self.gnome.windows_bounds(self.empty), calculator.origin,
                         "the calculator's window where it was found")
        return calculator

    def input_of(self, line, calculator):
        return [(kind, what, calculator.origin) for kind, what in line_input(line)]

    def send(self, burst):
        points = click_points()
        for kind, what, origin in burst:
            if kind == "click":
                x, y = points[what]
                self.gnome.click(origin.x + x, origin.y + y)
            else:
                self.gnome.keys(*what)

    # Reading the window

    @staticmethod
    def frame_state(calculator, state):
        frame = atspi_client.frame_of(calculator.application)
        return frame is not None and atspi_client.present(
            lambda: frame.get_state_set().contains(state), False)

    @staticmethod
    def focused(calculator):
        """The name of the control that has the focus, or None."""
        frame = atspi_client.frame_of(calculator.application)
        for node in descendants(frame) if frame is not None else ():
            if atspi_client.present(
                    lambda: node.get_state_set().contains(atspi_client.Atspi.StateType.FOCUSED), False):
                return atspi_client.present(node.get_name)
        return None

    def wait_for_focus_on(self, calculator, name, what):
        atspi_client.wait_for(lambda: self.focused(calculator) == name, what, TIMEOUT)

    # The tests

    def test_machine_speed(self):
        super().test_machine_speed()

    def test_machine_speed_with_a_slow_screen_reader(self):
        self.skipTest("the X11 desktop's case: the program's side of it is the same here")

    def test_keyboard_and_focus_with_a_slow_screen_reader(self):
        self.skipTest("the X11 desktop's case: test_focus_moves_as_on_x11 here")

    def test_typed_through_ibus_with_a_slow_screen_reader(self):
        self.skipTest("the X11 desktop's case: on GNOME the shell runs IBus "
                      "(tst_orca_gnome.py's test_number_through_the_input_method)")

    def test_ibus_fault_without_the_workaround(self):
        self.skipTest("the X11 desktop's case, with IBus of its own")

    def test_controls_drawn_at_their_layout_rectangles(self):
        calculator = self.start_calculator()
        origin = calculator.origin
        faults = []

        def laid_out():
            nonlocal faults
            # Qt takes GNOME's colours (GNOME 48's display is off-white).
            faults = tst_window.layout_faults(self.gnome.screenshot().crop(origin), None)
            return not faults
        try:
            wait_until(laid_out, "the window to show its layout")
        except Timeout as timeout:
            path = output_path("gnome-layout", ".png")
            self.gnome.screenshot().write_png(path)
            self.fail("layout differs (screenshot in %s):\n  %s\n%s"
                      % (path, "\n  ".join(faults), timeout))

    def test_golden_scripts_replayed_in_the_program(self):
        env = self.gnome.env()
        for name, args, expected in golden_cases(self.replay, GOLDEN):
            with self.subTest(script=name):
                run = play(args, env, TIMEOUT)
                self.assertEqual(run.status, 0, run.err.decode(errors="replace"))
                self.assertEqual(run.out, expected, first_difference(run.out, expected))

    def test_boxes_give_the_focus_back(self):
        """Each box read and closed with Enter; the window then has the
        keyboard again, its focus back on "=", which opened the box, so that
        a digit typed goes nowhere."""
        calculator = self.start_calculator()
        for lines in (["1", "/", "0", "="], ["type abc", "="]):
            with self.subTest(lines=lines):
                boxes, shown = headless_steps(self.replay, ["AC", *lines])[-1]
                (kind, text), = boxes
                self.send([item for line in ["AC", *lines]
                           for item in self.input_of(line, calculator)])
                self.assertIn(text, calculator.box_texts(), f"the {kind} box")
                calculator.close_box()
                # "=" ends with the display's text, once its box has closed.
                atspi_client.wait_for(lambda: calculator.display_text() == shown,
                                      f"the display showing {shown!r}", TIMEOUT)
                atspi_client.wait_for(
                    lambda: self.frame_state(calculator, atspi_client.Atspi.StateType.ACTIVE)
                    and self.focused(calculator) == EQUALS,
                    "the window to have the keyboard again, its focus on '='", TIMEOUT)
                self.gnome.type("7")
                # A click into the display: once it has the focus, the 7 has
                # been taken too.
                self.send(self.input_of("type", calculator)[:1])
                self.wait_for_focus_on(calculator, DISPLAY, "the focus on the display")
                self.assertEqual(calculator.display_text(), shown)

    def test_focus_moves_as_on_x11(self):
        # As in tst_input_order: a burst that opens no box, which would take
        # the keys after it at a time that depends on the machine.
        reference = self.x11_reference()
        for seed in range(tst_input_order.SEED, tst_input_order.SEED + 20):
            actions = tst_input_order.keyboard_actions(random.Random(seed)) + [LAST_MOVE]
            expected = reference.keyboard_run(actions)
            if not expected[2]:
                break
        else:
            self.fail("every keyboard script opened a box")
        self.assertGreater(len(expected[0]), 10, "focus moves seen on X11")
        got = self.focus_run(actions, expected)
        self.assertEqual(got, expected, f"keyboard script of seed {seed}: {actions}")

    def test_typing_then_focus_moves_as_on_x11(self):
        """A digit typed into the display and the focus moved on at once,
        then a key pressed by space: the digit goes through IBus, and the
        keys right behind it must neither overtake it nor be lost (before
        IBus's keys were held in order and IBus was asked for its
        synchronous mode, mutter 48 with Qt 6.8 lost the digit, or the focus
        stopped on "+", "-" or "/", in most runs)."""
        actions = [("key", "1")] + [("key", "Tab")] * 5 + [("key", "space"), LAST_MOVE]
        expected = self.x11_reference().keyboard_run(actions)
        self.assertGreater(len(expected[0]), 5, "focus moves seen on X11")
        got = self.focus_run(actions, expected)
        self.assertEqual(got, expected, f"keys {actions}")

    def x11_reference(self):
        """InputOrderTest's own run on the private X server."""
        reference = tst_input_order.InputOrderTest("test_machine_speed")
        reference.server, reference.executable, reference.log = self.x, self.executable, self.log
        reference.env = {**self.x.env(), "DBUS_SESSION_BUS_ADDRESS": self.gnome.session_address,
                         "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        return reference

    def focus_run(self, actions, expected):
        """(focused names, display, box open) once the burst `actions` has
        acted on GNOME, or, when it never gives `expected`, what it gave."""
        calculator = self.start_calculator()
        pid = calculator.process.pid
        focused = []

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None:
                try:
                    if event.source.get_process_id() == pid:
                        focused.append(event.source.get_name())
                except atspi_client.GLib.Error:
                    pass
        listener = atspi_client.Atspi.EventListener.new(on_focus)
        listener.register("object:state-changed:focused")

        def state():
            display = calculator.display_text()
            pump()
            return list(focused), display, bool(atspi_client.alerts_of(calculator.application))

        try:
            state()
            focused.clear()
            for kind, what in actions:
                if kind == "key":
                    self.gnome.keys(what)
                else:
                    self.send([(kind, what, calculator.origin)])
            try:
                atspi_client.wait_for(lambda: state() == expected, "the focus moves made on X11",
                                      TIMEOUT)
            except Timeout:
                pass  # the comparison shows what differs
            return state()
        finally:
            listener.deregister("object:state-changed:focused")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    GnomeWindowTest.executable, GnomeWindowTest.replay = map(os.path.abspath, sys.argv[1:3])
    missing = missing_session_tools() + x_server.missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)}", file=sys.stderr)
        return 77
    if shell_version() >= FIRST_KEY_LOST_FROM and os.environ.get("DENTAKU_ANY_GNOME") != "1":
        print(f"skipped: GNOME Shell {'.'.join(map(str, shell_version()))} loses the first key "
              "sent to the calculator now and then (see the usage), not yet mended; "
              "DENTAKU_ANY_GNOME=1 runs it", file=sys.stderr)
        return 77
    lines = script_events(tst_input_order.SEED)
    GnomeWindowTest.lines = lines
    GnomeWindowTest.steps = headless_steps(GnomeWindowTest.replay, lines)
    with tempfile.TemporaryFile() as log, GnomeSession(settings=PLAIN_DESKTOP) as gnome, \
            XServer() as x:
        GnomeWindowTest.gnome, GnomeWindowTest.x, GnomeWindowTest.log = gnome, x, log
        GnomeWindowTest.empty = gnome.screenshot()
        atspi_client.connect(SessionBuses(gnome))
        return tst_input_order.run_and_show(sys.argv[3:], log)


if __name__ == "__main__":
    sys.exit(main())
