#!/usr/bin/env python3
"""On Wayland the calculator draws into shared memory. Where the compositor
draws the window's title bar itself (sway, kwin: the decoration protocol),
it loads nothing of the GL stack: no client buffer integration of Qt's, no
EGL driver, no Mesa, no LLVM; and it says nothing about it. Where the title
bar is Qt's to draw (Weston, mutter), Qt draws it, with the caption and the
close box. A user who names a client buffer integration gets it.

Usage: tst_no_gl_wayland.py PATH-TO-DENTAKU PATH-TO-DENTAKU-REPLAY SCRIPT

On a private sway and a private Weston, each nested in a private Xvfb
(desktops.py). The real program's libraries are read from /proc/PID/maps
once its window shows; the replay's, every one it loads from start to end
(a script with a notice and an error box), from the dynamic loader's own
record (LD_DEBUG=files).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness.form1_layout import WINDOW
from harness.desktops import Sway, Weston, missing_tools

# Qt's EGL client buffer integration and what it brings in: the EGL vendor
# libraries (libEGL_mesa; glvnd's dispatcher libEGL.so.1 is not one: Qt's
# GUI library links it on every platform), Mesa's DRI drivers and their
# loaders, LLVM, GBM and wayland-egl.
GL_STACK = re.compile(r"^(libEGL_.*|libGLX_mesa.*|.*_dri\.so|libLLVM.*|libgbm\..*|libglapi\..*"
                      r"|libwayland-egl\..*|libQt6WaylandEgl.*|libqt-plugin-wayland-egl\.so)$")

# Qt 6.4 loads its EGL integration to learn whether it may draw the title bar;
# from 6.8 the program leaves Qt as it is (ui/platform/qt_faults.h).
QT_VERSION = tuple(int(n) for n in os.environ.get("DENTAKU_QT_VERSION", "6.4").split(".")[:2])
QT_LOADS_EGL_FOR_THE_TITLE_BAR = QT_VERSION < (6, 8)

# Lets an integration that loads lazily, after the first frame, show itself.
SETTLE = 1.0


def gl_libraries(paths):
    return sorted({os.path.basename(p) for p in paths if GL_STACK.match(os.path.basename(p))})


def mapped_files(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return [line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6]


class NoGlOnWayland(unittest.TestCase):
    dentaku = replay = script = None  # set from the command line

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="dentaku-nogl-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)

    def desktop(self, kind):
        desktop = kind().__enter__()
        self.addCleanup(desktop.__exit__, None, None, None)
        return desktop

    def start_calculator(self, desktop, **settings):
        """The real program with `settings` added to its session's
        environment; returns its process once its window shows, the
        window's bounds, and the file that holds what it printed."""
        log = open(os.path.join(self.tmp, "dentaku.log"), "w+")
        self.addCleanup(log.close)
        env = desktop.env()
        env.update(settings)
        process = desktop.start([self.dentaku], log, env)
        box = desktop.wait_for_window_box(
            lambda box: box[2] >= WINDOW.width and box[3] >= WINDOW.height,
            "the calculator's window on the output")
        time.sleep(SETTLE)
        self.assertIsNone(process.poll(), "the calculator has ended")
        return process, desktop.window_box() or box, log

    def replay_loads(self, desktop, **settings):
        """Every library the replay loads while it plays the script with
        boxes on `desktop`."""
        record = os.path.join(self.tmp, "loaded")
        for path in glob.glob(record + ".*"):
            os.remove(path)
        env = desktop.env()
        env.update(settings, LD_DEBUG="files", LD_DEBUG_OUTPUT=record)
        done = subprocess.run([self.replay, "--platform", "wayland", self.script], env=env,
                              capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        self.assertIn(b"notice: ", done.stdout)
        self.assertIn(b"error: ", done.stdout)
        self.assertEqual(done.stderr.decode(errors="replace"), "")
        loaded = []
        for path in glob.glob(record + ".*"):
            with open(path, errors="replace") as lines:
                loaded += re.findall(r"\bfile=(\S+)", lines.read())
        self.assertIn("libQt6WaylandClient.so.6", {os.path.basename(p) for p in loaded})
        return loaded

    def test_title_bar_by_the_compositor_no_gl(self):
        sway = self.desktop(Sway)
        process, _, log = self.start_calculator(sway)
        self.assertEqual(gl_libraries(mapped_files(process.pid)), [])
        log.seek(0)
        self.assertEqual(log.read(), "")
        self.assertEqual(gl_libraries(self.replay_loads(sway)), [])

    def test_fault_without_the_workaround(self):
        # Qt's title bar allowed on sway, as the program itself leaves it
        # where Qt has no fault: Qt 6.4 then loads the EGL stack for nothing.
        process, _, _ = self.start_calculator(self.desktop(Sway),
                                              QT_WAYLAND_DISABLE_WINDOWDECORATION="0")
        loaded = gl_libraries(mapped_files(process.pid))
        if QT_LOADS_EGL_FOR_THE_TITLE_BAR:
            self.assertIn("libqt-plugin-wayland-egl.so", loaded)
        else:
            self.assertEqual(loaded, [])

    @unittest.skipUnless(QT_LOADS_EGL_FOR_THE_TITLE_BAR,
                         "Qt 6.8 and later load no client buffer integration for a raster window")
    def test_users_integration_is_kept(self):
        loaded = gl_libraries(self.replay_loads(
            self.desktop(Sway), QT_WAYLAND_CLIENT_BUFFER_INTEGRATION="wayland-egl"))
        self.assertIn("libqt-plugin-wayland-egl.so", loaded)
        self.assertTrue(any(n.startswith("libEGL_") for n in loaded), loaded)

    def test_title_bar_by_qt_is_drawn(self):
        # Weston draws no title bars: Qt's, with the caption and the close
        # box, makes the window taller than its client area.
        _, box, log = self.start_calculator(self.desktop(Weston))
        self.assertGreaterEqual(box[2], WINDOW.width)
        self.assertGreater(box[3], WINDOW.height + 10)
        log.seek(0)
        self.assertEqual(log.read(), "")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    missing = sorted(set(missing_tools("sway") + missing_tools("weston")))
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (scripts/install-deps installs them)")
    NoGlOnWayland.dentaku, NoGlOnWayland.replay, NoGlOnWayland.script = map(
        os.path.abspath, sys.argv[1:])
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
