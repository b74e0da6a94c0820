"""Replay scripts as real input: the clicks and typing that a script's
lines stand for (sent through XTEST with xdotool at machine speed, or by a
seat of another desktop), and what the engine alone gives for them.

Only the Python standard library; xdotool on the X server.
"""

import os
import subprocess
import sys
import tempfile

from harness.form1_layout import CONTROLS

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
GOLDEN = os.path.join(SOURCE, "tests", "replay")
GENERATOR = os.path.join(SOURCE, "scripts", "generate-replay-scripts")



def click_points():
    """{key or "display": (x, y)} in the client area: a point of each
    control that no control created after it covers, near its centre."""
    rows = CONTROLS
    points = {}
    for index, (key, left, top, width, height) in enumerate(rows):
        later = rows[index + 1:]

        def free(x, y):
            return not any(l <= x < l + w and t <= y < t + h for _, l, t, w, h in later)
        candidates = [(x, top + height // 2) for x in range(left + 2, left + width - 2)]
        x, y = min((p for p in candidates if free(*p)),
                   key=lambda p: abs(p[0] - (left + width // 2)))
        points[key] = (x, y)
    return points


def typeable(text):
    """Whether xdotool types `text` as the replay does: printable ASCII,
    which the X server's US keymap has, and no comma (the tests' locale
    reads a comma as no separator)."""
    return all(" " <= c <= "~" for c in text) and "," not in text


def script_events(seed):
    """The replay lines to send: the golden scripts', then generated ones,
    each with a "." separator and texts that xdotool types."""
    lines = []
    sources = [os.path.join(GOLDEN, n) for n in sorted(os.listdir(GOLDEN)) if n.endswith(".script")]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, GENERATOR, str(seed), "12", folder], check=True)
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


def line_input(line):
    """What a user does for a replay line: ("click", control) and ("keys",
    [key, ...]) in turn, a key named as xdotool names it or by its
    character."""
    if line == "type" or line.startswith("type "):
        # A click into the display, all of it selected, the text typed over.
        text = line[5:]
        return [("click", "display"), ("keys", ["ctrl+a", *(text or ["BackSpace"])])]
    return [("click", {"*": "×", "/": "÷"}.get(line, line))]


def xdotool_args(line, origin, points):
    """The XTEST input that does what the replay does for `line`."""
    args = []
    for kind, what in line_input(line):
        if kind == "click":
            x, y = points[what]
            args += ["mousemove", str(origin.x + x), str(origin.y + y), "click", "--delay", "0", "1"]
        else:
            args += ["key", "--delay", "0", *(KEYSYMS.get(key, key) for key in what)]
    return args
