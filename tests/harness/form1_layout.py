"""Form1's layout as the window's tests need it, read from the fixture that
the window's own tests check against the program's layout table
(ui/tests/fixtures/form1_layout.txt).

CONTROLS: (name, left, top, width, height) in creation order, which is also
the stacking order (a later control covers an earlier one where they
overlap), in pixels of the client area; a key is named as replay scripts
name it, the display "display". RECTS: the same by name. WINDOW: where the
window's client area is on a screen without a window manager.
"""

import os

from harness.image import Geometry

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                       "ui", "tests", "fixtures", "form1_layout.txt")


def _controls():
    controls = []
    with open(FIXTURE, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                _member, left, top, width, height, _caption, _font, key = line.split()
                name = "display" if key == "none" else key
                controls.append((name, int(left), int(top), int(width), int(height)))
    return controls


CONTROLS = _controls()
RECTS = {name: tuple(rect) for name, *rect in CONTROLS}

# The window's outer bounds are 260 x 263 at (162, 112), designed for a
# sizeable frame of 4 pixels and a title bar of 19. Without a window manager
# there is no frame: the window is its client area alone.
WINDOW = Geometry(162, 112, 260 - 2 * 4, 263 - 2 * 4 - 19)
