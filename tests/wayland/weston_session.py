#!/usr/bin/env python3
"""A private Wayland compositor for tests: Debian's Weston.

Two kinds: Weston's X11 backend nested in a private Xvfb, which has a seat
(a keyboard and a pointer: input sent to Weston's X window through XTEST
reaches the clients as Wayland input), and Weston's headless backend, which
has none. Each session has its own runtime folder, so its socket name clashes
with no one's, and everything it started is stopped when it ends, also on
failure.

As a program it runs a command inside a session and returns its status:

    weston_session.py [--backend x11|headless] -- COMMAND [ARGS...]

Only the Python standard library, Weston and Debian's X tools are used.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import x11session  # noqa: E402
from x11session import DEFAULT_TIMEOUT, XServer, stop_process, wait_until  # noqa: E402

BACKENDS = ("x11", "headless")
SOCKET = "wayland-dentaku"

# A plain desktop: one colour behind the windows, no panel, no screen lock,
# no on-screen keyboard, so that a window is found by its pixels and the
# keys typed reach it as they are.
CONFIG = """\
[core]
idle-time=0

[shell]
background-color=0xff{background:06x}
panel-position=none
locking=false

[input-method]
path=
"""
BACKGROUND = (0x20, 0x40, 0x60)


def missing_tools(backend):
    tools = ["weston"] + (list(x11session.TOOLS) if backend == "x11" else [])
    return [tool for tool in tools if shutil.which(tool) is None]


class Weston:
    """Weston with one output of width x height, at the top left of the
    Xvfb screen for the X11 backend."""

    def __init__(self, backend="x11", width=640, height=480):
        if backend not in BACKENDS:
            raise ValueError(f"no such backend: {backend}")
        self.backend, self.width, self.height = backend, width, height
        self.x = None
        self._process = None
        self._children = []
        self.runtime_dir = None
        self.log_path = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        # mkdtemp makes the folder for this user alone, as Wayland wants it.
        self.runtime_dir = tempfile.mkdtemp(prefix="dentaku-wayland-")
        config = os.path.join(self.runtime_dir, "weston.ini")
        red, green, blue = BACKGROUND
        with open(config, "w") as out:
            out.write(CONFIG.format(background=(red << 16) | (green << 8) | blue))
        self.log_path = os.path.join(self.runtime_dir, "weston.log")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        if self.backend == "x11":
            self.x = XServer(max(self.width, 1024), max(self.height, 768)).__enter__()
            env["DISPLAY"] = self.x.display
        with open(self.log_path, "wb") as log:
            self._process = subprocess.Popen(
                ["weston", f"--backend={self.backend}-backend.so", "--use-pixman",
                 f"--socket={SOCKET}", f"--config={config}",
                 f"--width={self.width}", f"--height={self.height}"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        socket = os.path.join(self.runtime_dir, SOCKET)

        def ready():
            if self._process.poll() is not None:
                raise RuntimeError(f"weston ended ({self._process.returncode}):\n{self.log()}")
            if not os.path.exists(socket):
                return False
            return self.backend != "x11" or self.output_window() is not None

        wait_until(ready, "weston to listen on its socket")

    def __exit__(self, *exc):
        for child in reversed(self._children):
            stop_process(child)
        self._children.clear()
        if self._process is not None:
            stop_process(self._process)
            self._process = None
        if self.x is not None:
            self.x.__exit__(None, None, None)
            self.x = None
        if self.runtime_dir is not None:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None
        return False

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def env(self):
        """The environment of a client: a Wayland session on this compositor
        (with the X server beside it, as Xwayland would be, for the X11
        backend), no inherited Qt settings, and a UTF-8 locale with "." as
        the decimal separator. No Qt platform is named: Qt chooses."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_")
               and k not in ("WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY")}
        env.update(WAYLAND_DISPLAY=SOCKET, XDG_RUNTIME_DIR=self.runtime_dir,
                   XDG_SESSION_TYPE="wayland", LC_ALL="C.UTF-8")
        if self.x is not None:
            env["DISPLAY"] = self.x.display
        return env

    def start(self, args, log, env=None):
        """Starts a client; it is stopped with the compositor."""
        process = subprocess.Popen(args, env=env or self.env(), stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self._children.append(process)
        return process

    # The X11 backend's output, as a window of the X server

    def output_window(self):
        """(id, Geometry) of Weston's output window, or None before it shows."""
        for window_id, name in self.x.top_level_windows():
            if name and name.startswith("Weston Compositor"):
                geometry = self.x.geometry(window_id)
                if geometry is not None:
                    return window_id, geometry
        return None

    def capture(self):
        window_id, _ = self.output_window()
        return self.x.capture(window_id)

    def windows_box(self):
        """The bounding box (x, y, width, height) of everything on the
        output that is not the background, in output pixels, or None."""
        image = self.capture()
        xs, ys = [], []
        for y in range(image.height):
            row = [x for x in range(image.width) if image.pixel(x, y) != BACKGROUND]
            if row:
                xs += (row[0], row[-1])
                ys.append(y)
        if not ys:
            return None
        return min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1

    def wait_for_windows_box(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        def check():
            box = self.windows_box()
            return box if box is not None and predicate(box) else None
        return wait_until(check, what, timeout, interval=0.1)

    def click(self, x, y):
        """A click at output pixel (x, y)."""
        _, origin = self.output_window()
        self.x.click(origin.x + x, origin.y + y)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--backend", choices=BACKENDS, default="x11")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    missing = missing_tools(options.backend)
    if missing:
        print(f"weston_session: missing {' '.join(missing)}", file=sys.stderr)
        return 2
    with Weston(options.backend) as session:
        started = time.monotonic()
        done = subprocess.run(options.command, env=session.env())
        if done.returncode != 0:
            print(f"weston_session: {options.command[0]} ended with {done.returncode} "
                  f"after {time.monotonic() - started:.1f} s; weston's log:\n{session.log()}",
                  file=sys.stderr)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
