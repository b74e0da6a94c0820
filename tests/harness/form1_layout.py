"""Form1's layout as the window's tests need it, read from the file that the
build writes from the program's own table ($DENTAKU_FORM1_LAYOUT, which ctest
sets; by hand build/ui/tests/form1_layout.txt).

CONTROLS: (name, left, top, width, height) in creation order, which is also
the stacking order (a later control covers an earlier one where they
overlap), in pixels of the client area; a key is named as replay scripts
name it, the display "display". RECTS: the same by name. WINDOW: where the
window's client area is on a screen without a window manager.
"""

import os

from harness.image import Geometry

LAYOUT = os.environ.get("DENTAKU_FORM1_LAYOUT") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "ui", "tests", "form1_layout.txt")


def _read():
    controls, window = [], None
    with open(LAYOUT, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == "window":
                window = Geometry(*map(int, fields[1:]))
                continue
            _member, left, top, width, height, _caption, _font, key = fields
            name = "display" if key == "none" else key
            controls.append((name, int(left), int(top), int(width), int(height)))
    return controls, window


CONTROLS, WINDOW = _read()
RECTS = {name: tuple(rect) for name, *rect in CONTROLS}
