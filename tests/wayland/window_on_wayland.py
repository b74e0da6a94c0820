"""The real calculator on a Wayland desktop's own session, worked with real
input and compared with what the same input gives on X11: the checks that
tst_window_gnome.py (GNOME Shell) and tst_window_plasma.py (kwin) make
alike, each desktop saying how its seat sends input and where the window
is on its screen.

- The window's controls are drawn at their layout rectangles, as on X (in
  the colours Qt takes from the desktop).
- The golden replay scripts and generated ones, played as clicks and
  typing at machine speed as on X11 (tests/e2e/tst_input_order.py): every
  box and every display after a line is what the headless replay gives.
- The golden scripts replayed on the wayland platform inside the program
  (dentaku-replay), boxes and all, print their .expected output.
- The notice and the error box: each read, closed with Enter, and the focus
  back on the key that was pressed, so that typing then goes nowhere.
- Focus moves (Tab, Shift+Tab, arrows, space, clicks): the same burst moves
  the focus through the same keys as on a private X server beside it.
- A digit typed into the display, then Tabs and space at once: the digit
  (through IBus on GNOME) and the keys behind it act as on that X server.
- Keys clicked, each with a key right behind it, while the calculator is
  busy (stopped, then let go once the desktop has sent it all): taken in
  the order given, as on that X server; and with Qt 6.11's fault shown
  with the workaround off (ui/platform/pointer_frames_in_order.h).

The calculator runs as the desktop starts any program: no Qt platform
named, so Qt takes Wayland, and with no title bar of Qt's own, so that its
picture on the screen is its client area, as on X. It is read over AT-SPI
on the session's accessibility bus, as a screen reader reads it.
"""

import os
import signal
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import tst_input_order  # noqa: E402
import tst_window  # noqa: E402
from harness import atspi_client, qt_version, x_server  # noqa: E402
from harness.atspi_client import AccessibleCalculator, descendants, pump  # noqa: E402
from harness.form1_layout import WINDOW  # noqa: E402
from harness.input_scripts import GOLDEN, headless_steps, script_events  # noqa: E402
from harness.replay_runs import first_difference, golden_cases, play  # noqa: E402
from harness.waiting import output_path, Timeout, wait_until  # noqa: E402
from harness.x_server import XServer  # noqa: E402

TIMEOUT = tst_input_order.TIMEOUT
# The focus moves end with a click into the display: once the display has
# taken the focus, every move before it has been made.
LAST_MOVE = ("click", "display")
# The accessible names of "=" and of the display, in the C locale.
EQUALS, DISPLAY = "Equals", "Display"
# The window's size on the screen: its client area.
SIZE = (WINDOW.width, WINDOW.height)
# Digits clicked, each with a key right behind it that moves the focus on:
# a click taken after its key would leave its digit out of the display. Then
# a key held down under the mouse while Tab moves the focus off it: it drops
# its press, and letting it go presses nothing, as on X11.
CLICKS_WITH_KEYS_BEHIND = [("click", "7"), ("key", "Tab"), ("click", "8"), ("key", "Right"),
                           ("click", "9"), ("key", "shift+Tab"), ("click", "4"), ("key", "Down"),
                           ("click", "5"), ("key", "Left"), ("click", "6"), ("key", "Up"),
                           ("press", "3"), ("key", "Tab"), ("release", "3"), LAST_MOVE]
# The Qt versions known to hold a click's release back behind the keys read
# with it, from the first to the first not yet looked at (ui/platform/qt_faults.h):
# a later Qt may have mended it, and the test of the fault then says nothing.
QT_HOLDING_POINTER_FRAMES = ((6, 11), (6, 12))


class SessionBuses:
    """A desktop session's bus as atspi_client.connect() takes it."""

    def __init__(self, address):
        self.address = address

    def env(self, base):
        return {**base, "DBUS_SESSION_BUS_ADDRESS": self.address}


class WaylandWindowTest(tst_input_order.InputOrderTest):
    """The calculator on the desktop `session`; the X11 runs it is compared
    with on the private Xvfb `x`, whose programs use the session's bus.

    A desktop's subclass says how its seat sends input (`input_of`,
    `send`, `actions_input`), where the window is on its screen (`locate`)
    and what the screen shows (`screen`, `window_picture`); `name` names the
    desktop in the files a failure leaves."""
    name = None
    session = x = None
    # What the calculator's environment needs for the layout check: a style
    # that draws each control's outline on the control's edges (Fusion's).
    LAYOUT_ENV = {}

    # What each desktop says

    def locate(self, timeout):
        """The Geometry of the new calculator's client area, in the seat's
        coordinates, once it is on the screen."""
        raise NotImplementedError

    def windows_bounds(self):
        """The Geometry, in the seat's coordinates, of all that the windows
        cover on the screen now, or None where the desktop shows none."""
        raise NotImplementedError

    def wait_for_empty_screen(self):
        """Once the screen shows no window: the window of a program that has
        just ended stays on it a little while after it."""
        wait_until(lambda: self.windows_bounds() is None,
                   "the windows of the programs that ended to leave the screen", TIMEOUT,
                   interval=0.05)

    def screen(self):
        """What the screen shows, as an Image."""
        raise NotImplementedError

    def window_picture(self, calculator):
        """What the screen shows of the calculator's client area."""
        raise NotImplementedError

    def actions_input(self, actions, calculator):
        """The input, to be sent in one burst, of tst_input_order's
        keyboard actions."""
        raise NotImplementedError

    @classmethod
    def bus_address(cls):
        """The session bus's address, which its accessibility bus is found by."""
        raise NotImplementedError

    @classmethod
    def entered(cls):
        """Called once the desktop `session` has started, before the tests;
        a reason not to run them there, or None."""
        return None

    # The seat, for InputOrderTest's play()

    def start_calculator(self, **extra):
        """The calculator on the desktop, `extra` in its environment, once it
        has the keyboard."""
        env = self.session.env()
        env.update(QT_WAYLAND_DISABLE_WINDOWDECORATION="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   **extra)

        def locate(_env, timeout):
            return None, self.locate(timeout)
        # The windows of the calculators and replays before it gone first: a
        # leaving window of the same size was taken for the new one.
        self.wait_for_empty_screen()
        calculator = AccessibleCalculator(self.session, env, self.executable, self.log, TIMEOUT,
                                          locate)
        self.addCleanup(calculator.close)
        # Keys reach it once the desktop has given it the keyboard.
        atspi_client.wait_for(lambda: self.frame_state(calculator, atspi_client.Atspi.StateType.ACTIVE),
                              "the calculator's window to be active", TIMEOUT)
        self.check_placement(calculator)
        return calculator

    def check_placement(self, calculator):
        """Every click lands where it is meant to only if the window found is
        the calculator's, where it stays."""
        self.assertEqual(self.windows_bounds(), calculator.origin,
                         "the calculator's window where it was found")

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
        self.skipTest("the X11 desktop's case: the desktop runs its own input method "
                      "(its Orca test's test_number_through_the_input_method)")

    def test_ibus_fault_without_the_workaround(self):
        self.skipTest("the X11 desktop's case, with IBus of its own")

    def test_controls_drawn_at_their_layout_rectangles(self):
        calculator = self.start_calculator(**self.LAYOUT_ENV)
        faults = []

        def laid_out():
            nonlocal faults
            # Qt takes the desktop's colours (GNOME 48's display is off-white).
            faults = tst_window.layout_faults(self.window_picture(calculator), None)
            return not faults
        try:
            wait_until(laid_out, "the window to show its layout")
        except Timeout as timeout:
            path = output_path(f"{self.name}-layout", ".png")
            self.screen().write_png(path)
            self.fail("layout differs (screenshot in %s):\n  %s\n%s"
                      % (path, "\n  ".join(faults), timeout))

    def test_golden_scripts_replayed_in_the_program(self):
        env = self.session.env()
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
                self.session.type("7")
                # A click into the display: once it has the focus, the 7 has
                # been taken too.
                self.send(self.actions_input([LAST_MOVE], calculator))
                self.wait_for_focus_on(calculator, DISPLAY, "the focus on the display")
                self.assertEqual(calculator.display_text(), shown)

    def test_focus_moves_as_on_x11(self):
        reference = self.x11_reference()
        seed, actions, expected = tst_input_order.burst_opening_no_box(reference.keyboard_run,
                                                                       [LAST_MOVE])
        self.assertGreater(len(expected[0]), 10, "focus moves seen on X11")
        got = self.focus_run(actions, expected)
        self.assertEqual(got, expected, f"keyboard script of seed {seed}: {actions}")

    def test_typing_then_focus_moves_as_on_x11(self):
        """A digit typed into the display and the focus moved on at once,
        then a key pressed by space: the keys right behind the digit must
        neither overtake it nor be lost (on GNOME the digit goes through
        IBus: before IBus's keys were held in order and IBus was asked for
        its synchronous mode, mutter 48 with Qt 6.8 lost the digit, or the
        focus stopped on "+", "-" or "/", in most runs)."""
        actions = [("key", "1")] + [("key", "Tab")] * 5 + [("key", "space"), LAST_MOVE]
        expected = self.x11_reference().keyboard_run(actions)
        self.assertGreater(len(expected[0]), 5, "focus moves seen on X11")
        got = self.focus_run(actions, expected)
        self.assertEqual(got, expected, f"keys {actions}")

    def test_clicks_while_busy_as_on_x11(self):
        """Keys clicked, each with a key right behind it, while the
        calculator was busy: once it goes on it reads them all at once, and
        takes them in the order given, as on X11 (Qt 6.11 held each click's
        release back behind the key read with it: the key moved the focus
        on, and the click acted on nothing)."""
        expected = self.x11_reference().keyboard_run(CLICKS_WITH_KEYS_BEHIND)
        self.assertGreater(len(expected[0]), 5, "focus moves seen on X11")
        got = self.focus_run(CLICKS_WITH_KEYS_BEHIND, expected, while_busy=True)
        self.assertEqual(got, expected, f"input {CLICKS_WITH_KEYS_BEHIND}")

    def test_click_fault_without_the_workaround(self):
        """Qt 6.11's Wayland plugin holds a pointer frame read right behind
        another back for a timer, and the keys read with it overtake it:
        without the workaround the clicks read with their keys act on
        nothing. Fails if a Qt 6.11 delivers them in order, and
        pointer_frames_in_order.h may go there."""
        running = qt_version.of_program(self.executable)
        first, unknown = QT_HOLDING_POINTER_FRAMES
        if running[:2] < first:
            self.skipTest(f"Qt {'.'.join(map(str, running))} delivers each pointer frame as it comes")
        if running[:2] >= unknown:
            self.skipTest(f"Qt {'.'.join(map(str, running))}: not yet known whether it holds "
                          "pointer frames back (the workaround stays on)")
        expected = self.x11_reference().keyboard_run(CLICKS_WITH_KEYS_BEHIND)
        # The focus goes to the display only with the last click, which the
        # keys before it have reached by then, pressed or not.
        got = self.focus_run(CLICKS_WITH_KEYS_BEHIND, expected, while_busy=True,
                             until=lambda state: state[0][-1:] == [DISPLAY],
                             DENTAKU_WITHOUT_QT_WORKAROUNDS="1")
        self.assertNotEqual(got, expected, "the clicks overtaken by the keys behind them")
        self.assertNotEqual(got[1], expected[1], "a digit clicked left out of the display")

    def x11_reference(self):
        """InputOrderTest's own run on the private X server."""
        reference = tst_input_order.InputOrderTest("test_machine_speed")
        reference.server, reference.executable, reference.log = self.x, self.executable, self.log
        reference.env = {**self.x.env(), "DBUS_SESSION_BUS_ADDRESS": self.bus_address(),
                         "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        return reference

    def focus_run(self, actions, expected, while_busy=False, until=None, **extra):
        """(focused names, display, box open) once the burst `actions` has
        acted on the desktop, or, when it never gives `expected`, what it
        gave; `until`, given, says of that state when the burst has acted
        instead; `extra` in the calculator's environment. `while_busy`: the
        calculator is stopped while the desktop sends it the burst, and goes
        on once the desktop has been through its event loop since, as after
        a long computation: it then reads the whole burst at once."""
        calculator = self.start_calculator(**extra)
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
            if while_busy:
                self.send_while_stopped(pid, self.actions_input(actions, calculator))
            else:
                self.send(self.actions_input(actions, calculator))
            acted = until or (lambda got: got == expected)
            try:
                atspi_client.wait_for(lambda: acted(state()), "the focus moves made on X11",
                                      TIMEOUT)
            except Timeout:
                pass  # the comparison shows what differs
            return state()
        finally:
            listener.deregister("object:state-changed:focused")

    def send_while_stopped(self, pid, burst):
        """`burst` sent while the program `pid` is stopped; it goes on once
        the desktop has handled the burst and sent it on."""
        os.kill(pid, signal.SIGSTOP)
        try:
            wait_until(lambda: process_state(pid) == "T", "the calculator to stop", TIMEOUT)
            self.send(burst)
            self.session.round_trip()
        finally:
            os.kill(pid, signal.SIGCONT)


def process_state(pid):
    """The state letter of process `pid` ("T" once stopped)."""
    with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
        return stat.read().rpartition(")")[2].split()[0]


def main(test, doc, missing_tools, session, refusal=lambda: None):
    """Runs the tests of `test` (a WaylandWindowTest) named on the command
    line, or all of them, in the desktop `session()` gives, entered once
    for all of them. Exits 77 (skipped) when `missing_tools()` names what
    the desktop lacks, or `refusal()` before the desktop starts or
    `test.entered()` once it has gives a reason not to run there."""
    if len(sys.argv) < 3:
        print(doc, file=sys.stderr)
        return 2
    test.executable, test.replay = map(os.path.abspath, sys.argv[1:3])
    missing = missing_tools() + x_server.missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)}", file=sys.stderr)
        return 77
    reason = refusal()
    if reason:
        print(f"skipped: {reason}", file=sys.stderr)
        return 77
    test.lines = script_events(tst_input_order.SEED)
    test.steps = headless_steps(test.replay, test.lines)
    with tempfile.TemporaryFile() as log, session() as desktop, XServer() as x:
        test.session, test.x, test.log = desktop, x, log
        reason = test.entered()
        if reason:
            print(f"skipped: {reason}", file=sys.stderr)
            return 77
        atspi_client.connect(SessionBuses(test.bus_address()))
        return tst_input_order.run_and_show(sys.argv[3:], log)
