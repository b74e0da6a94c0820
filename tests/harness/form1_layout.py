"""Form1's layout as the window's tests need it, read from the file that the
build writes from the program's own table ($DENTAKU_FORM1_LAYOUT, which ctest
sets; by hand build/ui/tests/form1_layout.txt).

CONTROLS: (name, left, top, width, height) in creation order, which is also
the stacking order (a later control covers an earlier one where they
overlap), in pixels of the client area; a key is named as replay scripts
name it, the display "display". RECTS: the same by name. WINDOW: where the
window's client area is on a screen without a window manager.

The file is read at the first use of one of them, not at import: a test
that only finds the window (the installed package's, with no build tree)
imports the harness without it.
"""

import functools
import os

from harness.image import Geometry

LAYOUT = os.environ.get("DENTAKU_FORM1_LAYOUT") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "ui", "tests", "form1_layout.txt")


@functools.cache
def _layout():
    controls, window = [], None
    try:
        f = open(LAYOUT, encoding="utf-8")
    except FileNotFoundError:
        raise FileNotFoundError(f"no layout of Form1 at {LAYOUT}: the build writes it (ui/tests); "
                                "set DENTAKU_FORM1_LAYOUT to another build's") from None
    with f:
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
    rects = {name: tuple(rect) for name, *rect in controls}
    return {"CONTROLS": controls, "RECTS": rects, "WINDOW": window}


def __getattr__(name):
    if name in ("CONTROLS", "RECTS", "WINDOW"):
        return _layout()[name]
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
