#!/usr/bin/env python3
"""Clicks and typing at machine speed, with the accessibility bridge on,
reach the calculator whole and in their order.

Usage: tst_input_order.py DENTAKU DENTAKU-REPLAY [--long]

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
first events; --long takes all of it there too (some ten minutes).
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from a11y_buses import AccessibilityBuses, missing_tools as missing_bus_tools  # noqa: E402
import atspi_client  # noqa: E402
from atspi_client import alerts_of, descendants, pump, text_of, wait_for  # noqa: E402
import x11session  # noqa: E402
from x11session import XServer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
LAYOUT = os.path.join(SOURCE, "ui", "tests", "fixtures", "form1_layout.txt")
GOLDEN = os.path.join(SOURCE, "tests", "replay")
GENERATOR = os.path.join(SOURCE, "scripts", "generate-replay-scripts")

SEED = 19
SLOW_EVENTS = 60  # of the script, in the slow run without --long
SLOW_ANSWER = (0.2, 2.0)  # seconds, least and most, per key
# Every wait covers a key's slowest answer several times over.
TIMEOUT = 60.0


def click_points():
    """{key or "display": (x, y)} in the client area: a point of each
    control that no control created after it covers, near its centre."""
    rows = []
    with open(LAYOUT, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                _name, left, top, width, height, _caption, _font, key = line.split()
                rows.append((key, int(left), int(top), int(width), int(height)))
    points = {}
    for index, (key, left, top, width, height) in enumerate(rows):
        later = rows[index + 1:]

        def free(x, y):
            return not any(l <= x < l + w and t <= y < t + h for _, l, t, w, h in later)
        candidates = [(x, top + height // 2) for x in range(left + 2, left + width - 2)]
        x, y = min((p for p in candidates if free(*p)),
                   key=lambda p: abs(p[0] - (left + width // 2)))
        points["display" if key == "none" else key] = (x, y)
    return points


def typeable(text):
    """Whether xdotool types `text` as the replay does: printable ASCII,
    which the X server's US keymap has, and no comma (the tests' locale
    reads a comma as no separator)."""
    return all(" " <= c <= "~" for c in text) and "," not in text


def script_events():
    """The replay lines to send: the golden scripts', then generated ones,
    each with a "." separator and texts that xdotool types."""
    lines = []
    sources = [os.path.join(GOLDEN, n) for n in sorted(os.listdir(GOLDEN)) if n.endswith(".script")]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, GENERATOR, str(SEED), "12", folder], check=True)
        sources += [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
        for source in sources:
            with open(source, encoding="utf-8") as f:
                script = f.read().splitlines()
            if any(line.startswith("#!") and "--decimal-separator" in line for line in script):
                continue
            for line in script:
                if not line or line.startswith("#"):
                    continue
                if line.startswith("type") and not typeable(line[5:]):
                    continue
                lines.append(line)
    return lines


def headless_steps(replay, lines):
    """[(boxes, display)] after each line, as the engine alone gives them."""
    done = subprocess.run([replay, "--headless"], input="\n".join(lines) + "\n",
                          capture_output=True, text=True, check=True, timeout=60)
    steps, boxes = [], []
    for line in done.stdout.splitlines():
        kind, _, text = line.partition(": ")
        if kind == "display":
            steps.append((boxes, text))
            boxes = []
        else:
            boxes.append((kind, text))
    assert len(steps) == len(lines), (len(steps), len(lines))
    return steps


# The keysyms of printable ASCII beyond letters and digits. xdotool's
# "type" would take every argument after it as text, so a burst types with
# "key", which ends at the next command.
KEYSYMS = dict(zip(
    " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    ["space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand",
     "apostrophe", "parenleft", "parenright", "asterisk", "plus", "comma", "minus", "period",
     "slash", "colon", "semicolon", "less", "equal", "greater", "question", "at",
     "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave",
     "braceleft", "bar", "braceright", "asciitilde"]))


def xdotool_args(line, origin, points):
    """The XTEST input that does what the replay does for `line`."""
    def click(name):
        x, y = points[name]
        return ["mousemove", str(origin.x + x), str(origin.y + y), "click", "1"]
    if line == "type" or line.startswith("type "):
        # A click into the display, all of it selected, the text typed over.
        text = line[5:]
        typed = [KEYSYMS.get(c, c) for c in text] if text else ["BackSpace"]
        return click("display") + ["key", "--delay", "0", "ctrl+a", *typed]
    key = {"*": "×", "/": "÷"}.get(line, line)
    return click(key)


class Calculator:
    """The calculator on the server, found on the AT-SPI bus."""

    def __init__(self, server, buses, executable, log):
        env = buses.env(server.env())
        self.server = server
        self.process = subprocess.Popen([executable], env=env, stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        try:
            _, self.origin = server.wait_for_window("Form1")
            self.application = wait_for(lambda: atspi_client.application_of(self.process.pid),
                                        "the calculator on the AT-SPI bus")
            frame = wait_for(lambda: atspi_client.frame_of(self.application), "Form1")
            self.display = next(n for n in descendants(frame)
                                if n.get_role() == atspi_client.Atspi.Role.TEXT)
        except BaseException:
            self.close()
            raise

    def close(self):
        x11session.stop_process(self.process)

    def box_texts(self):
        """The texts of the box that is open, once one is."""
        box = wait_for(lambda: next(iter(alerts_of(self.application)), None), "a box", TIMEOUT)
        return [n.get_name() for n in descendants(box)]

    def close_box(self):
        self.server.keys("Return")
        wait_for(lambda: not alerts_of(self.application), "the box to close", TIMEOUT)


class KeyListener:
    """slow_key_listener.py, running; `quiet()` waits until it has answered
    every key it was asked about."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            [atspi_python(), os.path.join(HERE, "slow_key_listener.py"), str(SEED),
             *map(str, SLOW_ANSWER)], env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, text=True, start_new_session=True)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.last_answer = time.monotonic()
        line = x11session.wait_until(self._read, "the stand-in listening", TIMEOUT)
        assert line.strip() == "listening", line

    def _read(self):
        lines = self.process.stdout.readlines()
        if lines:
            self.last_answer = time.monotonic()
        return "".join(lines)

    def quiet(self):
        """To be called once the input is sent. The registry asks about one
        key at a time: once no answer has come for longer than the slowest
        answer takes, none is pending."""
        self.last_answer = time.monotonic()
        while time.monotonic() - self.last_answer < SLOW_ANSWER[1] + 1.0:
            self._read()
            time.sleep(0.1)

    def close(self):
        x11session.stop_process(self.process)
        self.process.stdout.close()


def atspi_python():
    return sys.executable


class InputOrderTest(unittest.TestCase):
    executable = replay = None
    server = buses = log = None
    lines = steps = None
    long = False

    def play(self, lines, steps, listener=None):
        """Sends `lines` at machine speed, a burst up to each box, and checks
        the boxes and the display against the headless `steps`."""
        calculator = Calculator(self.server, self.buses, self.executable, self.log)
        points = click_points()
        try:
            burst = []
            for index, (line, (boxes, display)) in enumerate(zip(lines, steps)):
                burst += xdotool_args(line, calculator.origin, points)
                if not boxes and index + 1 < len(lines):
                    continue
                self.server.run("xdotool", *burst, timeout=TIMEOUT)
                burst = []
                for kind, text in boxes:
                    try:
                        texts = calculator.box_texts()
                    except x11session.Timeout:
                        self.fail(f"no {kind} box after line {index + 1} ({line!r}); the "
                                  f"display shows {text_of(calculator.display)!r}")
                    self.assertIn(text, texts, f"the {kind} box of line {index + 1}: {line!r}")
                    calculator.close_box()
                if listener:
                    listener.quiet()
                where = f"line {index + 1} ({line!r})"
                # Once its input is in, the display settles on the result.
                try:
                    wait_for(lambda: text_of(calculator.display) == display,
                             f"the display showing {display!r} after {where}", 10.0)
                except x11session.Timeout:
                    pass
                pump(0.3)
                self.assertEqual(text_of(calculator.display), display, f"after {where}")
        finally:
            calculator.close()

    def test_machine_speed_with_nobody_listening_for_keys(self):
        self.play(self.lines, self.steps)

    def test_machine_speed_with_a_slow_screen_reader(self):
        count = len(self.lines) if self.long else SLOW_EVENTS
        listener = KeyListener(self.buses.env(self.server.env()))
        try:
            self.play(self.lines[:count], self.steps[:count], listener)
        finally:
            listener.close()


def main():
    args = [a for a in sys.argv[1:] if a != "--long" and not a.startswith("InputOrderTest")]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    InputOrderTest.executable, InputOrderTest.replay = map(os.path.abspath, args)
    InputOrderTest.long = "--long" in sys.argv
    missing = x11session.missing_tools() + missing_bus_tools()
    if missing:
        print(f"missing: {', '.join(missing)}", file=sys.stderr)
        return 1
    lines = script_events()
    InputOrderTest.lines = lines
    InputOrderTest.steps = headless_steps(InputOrderTest.replay, lines)
    clicks = sum(1 for line in lines if not line.startswith("type"))
    print(f"{len(lines)} events: {clicks} clicks, {len(lines) - clicks} typed texts",
          file=sys.stderr)
    with tempfile.TemporaryFile() as log, XServer() as server, \
            AccessibilityBuses(server.display) as buses:
        atspi_client.connect(buses)
        InputOrderTest.server, InputOrderTest.buses, InputOrderTest.log = server, buses, log
        tests = [a for a in sys.argv[1:] if a.startswith("InputOrderTest")]
        result = unittest.main(argv=[sys.argv[0], "-v", *tests], exit=False).result
        atspi_client.Atspi.exit()
        log.seek(0)
        output = log.read().decode(errors="replace").strip()
        if output:
            print(f"--- the calculator's output ---\n{output}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
