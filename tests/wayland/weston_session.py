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
from x11session import DEFAULT_TIMEOUT, SessionBus, XServer, stop_process, wait_until  # noqa: E402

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
    Xvfb screen for the X11 backend. `stock`: Weston as it comes (its own
    configuration, panel, on-screen keyboard and renderer) instead of the
    plain desktop of CONFIG drawn by the pixman renderer. `scale`: the
    output's scale (the X11 backend's window is that many times larger)."""

    def __init__(self, backend="x11", width=640, height=480, stock=False, scale=1):
        if backend not in BACKENDS:
            raise ValueError(f"no such backend: {backend}")
        self.backend, self.width, self.height, self.stock = backend, width, height, stock
        self.scale = scale
        self.x = None
        self._process = None
        self._children = []
        self.runtime_dir = None
        self.log_path = None
        self._bus = None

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
        # The compositor and its clients share a private session bus.
        self._bus = SessionBus().__enter__()
        env["DBUS_SESSION_BUS_ADDRESS"] = self._bus.address
        if self.backend == "x11":
            # Room beside the output, where the pointer can leave it.
            self.x = XServer(self.width * self.scale + 64,
                             self.height * self.scale + 64).__enter__()
            env["DISPLAY"] = self.x.display
        with open(self.log_path, "wb") as log:
            options = [] if self.stock else ["--use-pixman", f"--config={config}"]
            self._process = subprocess.Popen(
                ["weston", f"--backend={self.backend}-backend.so", f"--socket={SOCKET}",
                 f"--width={self.width}", f"--height={self.height}", f"--scale={self.scale}"]
                + options,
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
        if self.x is not None:
            # Keys go to Weston's window wherever the pointer is: it leaves
            # the output while the output is captured.
            window_id, _ = self.output_window()
            self.x.run("xdotool", "windowfocus", str(window_id))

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
        if self._bus is not None:
            self._bus.__exit__(None, None, None)
            self._bus = None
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
                   XDG_SESSION_TYPE="wayland", LC_ALL="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS=self._bus.address)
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

    def window_box(self):
        """The bounds (x, y, width, height) of the topmost-leftmost window on
        the output, in output pixels, or None while there is none: the
        widest run of non-background pixels on the first row that has one
        at least 64 pixels wide, and the column under its left end. The
        pointer is moved off the output first, yet Weston may still draw its
        cursor where it last was (at twice its size, 32 pixels, on an output
        of scale 2): a run as narrow as that is not a window."""
        self.x.run("xdotool", "mousemove", str(self.x.width - 1), str(self.x.height - 1))
        image = self.capture()

        # Desktops of other colours (desktops.py) keep a capture of their
        # empty output instead; mutter's gradient is dithered anew each frame.
        empty = getattr(self, "empty_output", None)

        def window_pixel(x, y):
            if empty is not None:
                return max(abs(a - b) for a, b in zip(image.pixel(x, y), empty.pixel(x, y))) > 8
            return image.pixel(x, y) != BACKGROUND

        for top in range(image.height):
            runs, start = [], None
            for x in range(image.width + 1):
                inside = x < image.width and window_pixel(x, top)
                if inside and start is None:
                    start = x
                elif not inside and start is not None:
                    runs.append((x - start, start))
                    start = None
            if runs and max(runs)[0] >= 64:
                width, left = max(runs)
                height = 0
                while top + height < image.height and window_pixel(left, top + height):
                    height += 1
                return left, top, width, height
        return None

    def wait_for_window_box(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        def check():
            box = self.window_box()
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
