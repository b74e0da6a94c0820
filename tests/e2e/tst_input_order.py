#!/usr/bin/env python3
"""Clicks and typing at machine speed, with the accessibility bridge on,
reach the calculator whole and in their order.

Usage: tst_input_order.py DENTAKU DENTAKU-REPLAY [--long] [--orca] [TEST...]

A long script of clicks and typed texts (the golden replay scripts and
generated ones, their texts in ASCII) is sent through XTEST with no wait
between events, on a private Xvfb with private session and accessibility
buses, while this test is connected to AT-SPI and reads the calculator as
a screen reader does. Every box the script raises, and the display after
it and at the end, must be what the headless replay of the same script
gives. The script runs with no program listening for keys, and again with
a stand-in for a busy screen reader that takes 0.2 s to 2 s to answer each
key (slow_key_listener.py): a key that waits for its answer must not be
overtaken by a later click, nor lost. The slow run takes the script's
first events; --long takes all of it there too (some ten minutes). A burst
of focus moves (Tab, arrows), presses by space and clicks must move the
focus the same way with the slow stand-in as with nobody listening.
Digits typed at machine speed through IBus, alone and with clicks on keys
right after them, reach the calculator in order with the slow stand-in;
with the workarounds off (Qt's IBus input method then hands back each key
IBus does not take straight from IBus's answer), a key handed back while
an earlier one waits for its answer overtakes it (skipped where IBus is
not installed).
--orca plays the script on the real Orca's desktop instead (orca_desktop.py),
Orca listening for every key; not part of the test suite.
"""

import contextlib
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

from harness.a11y_buses import AccessibilityBuses, missing_tools as missing_bus_tools
from harness import ibus_daemon
from harness.input_scripts import click_points, headless_steps, script_events, xdotool_args
from harness import atspi_client
from harness.atspi_client import AccessibleCalculator, alerts_of, pump, wait_for
from harness import processes
from harness import waiting
from harness import x_server
from harness.x_server import XServer, handled_all

HERE = os.path.dirname(os.path.abspath(__file__))

SEED = 19
SLOW_EVENTS = 60  # of the script, in the slow run without --long
SLOW_ANSWER = (0.2, 2.0)  # seconds, least and most, per key
# Enough for an input method's answer to come while a key waits for its own.
IBUS_ANSWER = (0.05, 0.2)
# Every wait covers a key's slowest answer several times over.
TIMEOUT = 60.0


KEYBOARD_ACTIONS = 30
# Typed through IBus in one burst: as many digits as the display holds, no
# two neighbours the same.
IBUS_DIGITS = "1234567890123"
# Replay scripts played in one burst, their typing through IBus: the digits
# alone, and digits with a click on a key right after them, which must not
# overtake the last digit typed.
IBUS_SCRIPTS = ([f"type {IBUS_DIGITS}"], ["type 12", "+", "type 3", "="])


def burst_opening_no_box(run, last=()):
    """The first of the keyboard bursts from SEED on (ending in `last`) that
    opens no box, which would take the keys after it at a time that depends
    on the machine: (seed, actions, what `run(actions)` gave)."""
    for seed in range(SEED, SEED + 20):
        actions = keyboard_actions(random.Random(seed)) + list(last)
        seen = run(actions)
        if not seen[2]:
            return seed, actions, seen
    raise AssertionError("every keyboard script opened a box")


def keyboard_actions(rng):
    """Focus moves, key presses by space and clicks on keys, at random."""
    keys = [k for k in click_points() if k != "display"]
    actions = []
    for _ in range(KEYBOARD_ACTIONS):
        kind = rng.randrange(10)
        if kind < 5:
            actions.append(("key", rng.choice(["Tab", "shift+Tab", "Left", "Right", "Up", "Down"])))
        elif kind < 8:
            actions.append(("key", "space"))
        else:
            actions.append(("click", rng.choice(keys)))
    return actions


def keyboard_burst(actions, origin):
    points = click_points()
    burst = []
    for kind, what in actions:
        if kind == "key":
            burst += ["key", "--delay", "0", what]
            continue
        x, y = points[what]
        burst += ["mousemove", str(origin.x + x), str(origin.y + y)]
        # "press" holds the left button down on a key, "release" lets it go.
        burst += {"click": ["click", "--delay", "0", "1"], "press": ["mousedown", "1"],
                  "release": ["mouseup", "1"]}[kind]
    return burst


class KeyListener:
    """slow_key_listener.py, running; `quiet()` waits until it has answered
    every key it was asked about."""

    def __init__(self, env, answer=SLOW_ANSWER):
        self.answer = answer
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "slow_key_listener.py"), str(SEED),
             *map(str, answer)], env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, text=True, start_new_session=True)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.answered = 0  # keys the registry asked it about
        self.last_answer = time.monotonic()
        line = waiting.wait_until(self._read, "the stand-in listening", TIMEOUT)
        assert line.strip() == "listening", line

    def _read(self):
        lines = self.process.stdout.readlines()
        if lines:
            self.last_answer = time.monotonic()
            self.answered += sum(line.startswith("key ") for line in lines)
        return "".join(lines)

    def quiet(self):
        """To be called once the input is sent. The registry asks about one
        key at a time: once no answer has come for longer than the slowest
        answer takes, none is pending."""
        self.last_answer = time.monotonic()
        while time.monotonic() - self.last_answer < self.answer[1] + 1.0:
            self._read()
            time.sleep(0.1)

    def close(self):
        processes.stop_process(self.process)
        self.process.stdout.close()


class InputOrderTest(unittest.TestCase):
    executable = replay = None
    server = buses = env = log = None
    lines = steps = None
    long = False

    # The desktop's seat: the X server's, through XTEST.

    def start_calculator(self):
        return AccessibleCalculator(self.server, self.env, self.executable, self.log, TIMEOUT)

    def input_of(self, line, calculator):
        """The input for a replay line, to be sent in a burst."""
        return xdotool_args(line, calculator.origin, click_points())

    def send(self, burst):
        self.server.run("xdotool", *burst, timeout=TIMEOUT)

    def play(self, lines, steps, listener=None):
        """Sends `lines` at machine speed, a burst up to each box, and checks
        the boxes and the display against the headless `steps`."""
        calculator = self.start_calculator()
        try:
            burst = []
            for index, (line, (boxes, display)) in enumerate(zip(lines, steps)):
                burst += self.input_of(line, calculator)
                if not boxes and index + 1 < len(lines):
                    continue
                self.send(burst)
                burst = []
                for kind, text in boxes:
                    try:
                        texts = calculator.box_texts()
                    except waiting.Timeout:
                        self.fail(f"no {kind} box after line {index + 1} ({line!r}); the "
                                  f"display shows {calculator.display_text()!r}")
                    self.assertIn(text, texts, f"the {kind} box of line {index + 1}: {line!r}")
                    calculator.close_box()
                if listener:
                    listener.quiet()
                where = f"line {index + 1} ({line!r})"
                # Once its input is in, the display settles on the result.
                try:
                    wait_for(lambda: calculator.display_text() == display,
                             f"the display showing {display!r} after {where}", TIMEOUT)
                except waiting.Timeout:
                    pass
                pump(0.3)
                self.assertEqual(calculator.display_text(), display, f"after {where}")
        finally:
            calculator.close()

    def keyboard_run(self, actions, listener=None, expected=None):
        """Sends `actions` in one burst; returns the names that took the
        focus, the display and whether a box is open, once all has acted:
        once the program has read every press (it answers a ping sent
        after them) and its widgets have taken them (its state no longer
        changes across a further ping: a key that opens a box leaves the
        keys after it for the box's own event loop), every key held for the
        listener has been answered, and `expected`, if given, has been seen
        or its time has run out."""
        focused = []

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None:
                try:
                    focused.append(event.source.get_name())
                except atspi_client.GLib.Error:
                    pass
        focus_listener = atspi_client.Atspi.EventListener.new(on_focus)
        focus_listener.register("object:state-changed:focused")
        calculator = self.start_calculator()

        def state():
            # A call into the program: every event it sent before answering
            # has then arrived.
            display = calculator.display_text()
            pump()
            return list(focused), display, bool(alerts_of(calculator.application))

        def settled():
            before = state()
            handled_all(self.server, calculator.window, TIMEOUT)
            return before == state()

        try:
            state()
            focused.clear()
            self.server.run("xdotool", *keyboard_burst(actions, calculator.origin),
                            timeout=TIMEOUT)
            handled_all(self.server, calculator.window, TIMEOUT)
            wait_for(settled, "the program's state to hold across a ping", TIMEOUT)
            if expected is not None:
                try:
                    wait_for(lambda: state() == expected, "the focus moves of the run before",
                             TIMEOUT)
                except waiting.Timeout:
                    pass  # the comparison below shows what differs
            if listener:
                listener.quiet()
            state()
            return state()
        finally:
            focus_listener.deregister("object:state-changed:focused")
            calculator.close()

    def test_keyboard_and_focus_with_a_slow_screen_reader(self):
        # A burst of focus moves, key presses by space and clicks that opens
        # no box; the same burst then, with every key slow to be answered,
        # must move the focus the same way.
        seed, actions, expected = burst_opening_no_box(self.keyboard_run)
        self.assertGreater(len(expected[0]), 10, "focus moves seen with nobody listening")
        listener = KeyListener(self.env)
        try:
            got = self.keyboard_run(actions, listener, expected)
        finally:
            listener.close()
        self.assertGreater(listener.answered, 0, "keys asked of the stand-in")
        self.assertEqual(got, expected, f"keyboard script of seed {seed}: {actions}")

    def typed_through_ibus(self, input_for, settled, **extra):
        """The xdotool input `input_for(calculator)` sent at machine speed,
        its typing through IBus, with the slow stand-in listening; the
        display once every key is answered, the program has taken them all
        and `settled(display)` (or the wait for it ran out)."""
        missing = ibus_daemon.missing_tools()
        if missing:
            self.skipTest(f"missing {', '.join(missing)}")
        with ibus_daemon.IBusDaemon(self.env) as ibus:
            listener = KeyListener(self.env, IBUS_ANSWER)
            calculator = AccessibleCalculator(
                self.server, {**ibus.env(self.env), "QT_IM_MODULE": "ibus", **extra},
                self.executable, self.log, TIMEOUT)
            try:
                self.send(input_for(calculator))
                listener.quiet()
                handled_all(self.server, calculator.window, TIMEOUT)
                try:
                    wait_for(lambda: settled(calculator.display_text()),
                             "the display to settle", TIMEOUT)
                except waiting.Timeout:
                    pass
                self.assertGreater(listener.answered, 0, "keys asked of the stand-in")
                return calculator.display_text()
            finally:
                calculator.close()
                listener.close()

    def test_typed_through_ibus_with_a_slow_screen_reader(self):
        for lines in IBUS_SCRIPTS:
            with self.subTest(lines=lines):
                display = headless_steps(self.replay, lines)[-1][1]
                typed = self.typed_through_ibus(
                    lambda calculator: [arg for line in lines
                                        for arg in self.input_of(line, calculator)],
                    display.__eq__)
                self.assertEqual(typed, display)

    def test_ibus_fault_without_the_workaround(self):
        """Qt's IBus input method hands the keys back into the wait for the
        screen reader's answer: the later keys come first. Fails once Qt
        queues them, and the holding in screen_reader_keys.h may go."""
        def digits_into_the_display(calculator):
            x, y = click_points()["display"]
            return ["mousemove", str(calculator.origin.x + x), str(calculator.origin.y + y),
                    "click", "1", "key", "--delay", "0", *IBUS_DIGITS]
        typed = self.typed_through_ibus(digits_into_the_display,
                                        lambda display: len(display) == len(IBUS_DIGITS),
                                        DENTAKU_WITHOUT_QT_WORKAROUNDS="1")
        self.assertEqual(sorted(typed), sorted(IBUS_DIGITS), "the digits, in some order")
        self.assertNotEqual(typed, IBUS_DIGITS, "the digits out of order")

    def test_machine_speed(self):
        self.play(self.lines, self.steps)

    def test_machine_speed_with_a_slow_screen_reader(self):
        count = len(self.lines) if self.long else SLOW_EVENTS
        listener = KeyListener(self.env)
        try:
            self.play(self.lines[:count], self.steps[:count], listener)
        finally:
            listener.close()
        self.assertGreater(listener.answered, 0, "keys asked of the stand-in")


def main():
    options = {"--long", "--orca"}
    args = [a for a in sys.argv[1:] if a not in options and not a.startswith("InputOrderTest")]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    InputOrderTest.executable, InputOrderTest.replay = map(os.path.abspath, args)
    InputOrderTest.long = "--long" in sys.argv
    orca = "--orca" in sys.argv
    missing = x_server.missing_tools() + missing_bus_tools()
    if orca:
        from harness import orca_desktop
        missing = orca_desktop.missing_tools()
    if missing:
        print(f"missing: {', '.join(missing)}", file=sys.stderr)
        return 1
    lines = script_events(SEED)
    InputOrderTest.lines = lines
    InputOrderTest.steps = headless_steps(InputOrderTest.replay, lines)
    clicks = sum(1 for line in lines if not line.startswith("type"))
    print(f"{len(lines)} events: {clicks} clicks, {len(lines) - clicks} typed texts",
          file=sys.stderr)
    tests = [a for a in sys.argv[1:] if a.startswith("InputOrderTest")]
    with tempfile.TemporaryFile() as log, contextlib.ExitStack() as stack:
        if orca:
            # The script on Orca's desktop, Orca listening for every key.
            desktop = stack.enter_context(orca_desktop.OrcaDesktop("C.UTF-8"))
            server, buses, env = desktop.server, desktop.buses, desktop.env()
            tests = tests or ["InputOrderTest.test_machine_speed"]
        else:
            server = stack.enter_context(XServer())
            buses = stack.enter_context(AccessibilityBuses(server.display))
            env = buses.env(server.env())
        atspi_client.connect(buses)
        InputOrderTest.server, InputOrderTest.buses, InputOrderTest.log = server, buses, log
        InputOrderTest.env = env
        return run_and_show(tests, log)


def run_and_show(tests, log):
    """Runs `tests` of __main__ against the calculators started meanwhile,
    then prints what they wrote to `log`; 0 when every test passed."""
    result = unittest.main(argv=[sys.argv[0], "-v", *tests], exit=False).result
    atspi_client.Atspi.exit()
    log.seek(0)
    output = log.read().decode(errors="replace").strip()
    if output:
        print(f"--- the calculator's output ---\n{output}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
