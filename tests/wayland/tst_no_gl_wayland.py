#!/usr/bin/env python3
"""On Wayland the calculator draws into shared memory and loads nothing of
the GL stack: no client buffer integration of Qt's, no EGL driver, no Mesa,
no LLVM; and it says nothing about it. A user who names a client buffer
integration, or asks for Qt's title bar, gets what they asked for.

Usage: tst_no_gl_wayland.py PATH-TO-DENTAKU PATH-TO-DENTAKU-REPLAY SCRIPT

On a private Weston nested in a private Xvfb (weston_session.py). The real
program's libraries are read from /proc/PID/maps once its window shows; the
replay's, every one it loads from start to end (a script with a notice and
an error box), from the dynamic loader's own record (LD_DEBUG=files).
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
from tst_window import WINDOW  # noqa: E402
from weston_session import Weston, missing_tools  # noqa: E402

# Qt's EGL client buffer integration and what it brings in: the EGL vendor
# libraries (libEGL_mesa; glvnd's dispatcher libEGL.so.1 is not one: Qt's
# GUI library links it on every platform), Mesa's DRI drivers and their
# loaders, LLVM, GBM and wayland-egl.
GL_STACK = re.compile(r"^(libEGL_.*|libGLX_mesa.*|.*_dri\.so|libLLVM.*|libgbm\..*|libglapi\..*"
                      r"|libwayland-egl\..*|libQt6WaylandEgl.*|libqt-plugin-wayland-egl\.so)$")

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
        self.weston = Weston("x11").__enter__()

    def tearDown(self):
        self.weston.__exit__(None, None, None)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start_calculator(self, **settings):
        """The real program with `settings` added to its session's
        environment; returns its process once its window shows, and the
        file that holds what it printed."""
        log = open(os.path.join(self.tmp, "dentaku.log"), "w+")
        self.addCleanup(log.close)
        env = self.weston.env()
        env.update(settings)
        process = self.weston.start([self.dentaku], log, env)
        # With Qt's title bar the window is taller than its client area.
        self.weston.wait_for_window_box(
            lambda box: box[2] >= WINDOW.width and box[3] >= WINDOW.height,
            "the calculator's window on Weston's output")
        time.sleep(SETTLE)
        self.assertIsNone(process.poll(), "the calculator has ended")
        return process, log

    def test_window_maps_no_gl_and_says_nothing(self):
        process, log = self.start_calculator()
        self.assertEqual(gl_libraries(mapped_files(process.pid)), [])
        # Qt drew no title bar: the window's bounds are its client area's.
        self.assertEqual(self.weston.window_box()[2:], (WINDOW.width, WINDOW.height))
        log.seek(0)
        self.assertEqual(log.read(), "")

    def test_users_choice_is_kept(self):
        # Qt's client buffer integration named, or Qt's own title bar asked
        # for: Qt loads its integration, and with it EGL.
        for name, value in (("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "wayland-egl"),
                            ("QT_WAYLAND_DISABLE_WINDOWDECORATION", "0")):
            with self.subTest(**{name: value}):
                process, _ = self.start_calculator(**{name: value})
                loaded = gl_libraries(mapped_files(process.pid))
                self.assertIn("libqt-plugin-wayland-egl.so", loaded)
                self.assertTrue(any(n.startswith("libEGL_") for n in loaded), loaded)
                self.weston.__exit__(None, None, None)
                self.weston = Weston("x11").__enter__()

    def test_replay_with_boxes_loads_no_gl(self):
        record = os.path.join(self.tmp, "loaded")
        env = self.weston.env()
        env.update(LD_DEBUG="files", LD_DEBUG_OUTPUT=record)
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
        self.assertEqual(gl_libraries(loaded), [])


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    missing = missing_tools("x11")
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (scripts/install-deps installs them)")
    NoGlOnWayland.dentaku, NoGlOnWayland.replay, NoGlOnWayland.script = map(
        os.path.abspath, sys.argv[1:])
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
