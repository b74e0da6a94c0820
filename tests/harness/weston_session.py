"""A private Wayland compositor for tests: Debian's Weston.

Two kinds: Weston's X11 backend nested in a private Xvfb, which has a seat
(a keyboard and a pointer: input sent to Weston's X window through XTEST
reaches the clients as Wayland input), and Weston's headless backend, which
has none. Each session has its own runtime folder, so its socket name clashes
with no one's, and everything it started is stopped when it ends, also on
failure.

As a program it runs a command inside a session and returns its status:

    python3 -m harness.weston_session [--backend x11|headless] -- COMMAND [ARGS...]

Only the Python standard library, Weston and Debian's X tools are used.
"""

import os
import shutil
import sys

from harness import x_server
from harness import compositor
from harness.compositor import BACKGROUND, Compositor
from harness.session_bus import SESSION_BUS_CONFIG, SessionBus
from harness.waiting import DEFAULT_TIMEOUT, wait_until
from harness.x_server import XServer

BACKENDS = ("x11", "headless")
SOCKET = "wayland-dentaku"

# A plain desktop: one colour behind the windows, no panel, no screen lock,
# no on-screen keyboard, so that a window is found by its pixels and the
# keys typed reach it as they are.
# No start-up fade: Weston's shell fades the desktop in from black under a
# curtain that takes the pointer, and Weston 16 (Debian testing) takes that
# curtain for a full-screen window's backdrop on a click and crashes
# (SIGSEGV in its click-to-activate). The fade looks done before the curtain
# goes, so a window shown at once is clicked through it.
CONFIG = """\
[core]
idle-time=0

[shell]
background-color=0xff{background:06x}
panel-position=none
locking=false
startup-animation=none

[input-method]
path=
"""


def missing_tools(backend):
    tools = ["weston"] + (list(x_server.TOOLS) if backend == "x11" else [])
    return [tool for tool in tools if shutil.which(tool) is None]


class Weston(Compositor):
    """Weston with one output of width x height, at the top left of the
    Xvfb screen for the X11 backend. `stock`: Weston as it comes (its own
    configuration, panel, on-screen keyboard and renderer) instead of the
    plain desktop of CONFIG drawn by the pixman renderer. `scale`: the
    output's scale (the X11 backend's window is that many times larger).
    Weston and its clients share a private session bus of `bus_config`
    (None: the machine's session configuration); `client_drops`: the
    prefixes of what the clients do not inherit from this environment."""

    name = "weston"

    def __init__(self, backend="x11", width=640, height=480, stock=False, scale=1,
                 logger_scopes=None, bus_config=SESSION_BUS_CONFIG, client_drops=("QT_",)):
        if backend not in BACKENDS:
            raise ValueError(f"no such backend: {backend}")
        super().__init__(client_drops)
        self.bus_config = bus_config
        self.backend, self.width, self.height, self.stock = backend, width, height, stock
        self.scale = scale
        # Weston's log scopes written to its log ("log,proto": every request
        # of its clients too), or None for its own choice.
        self.logger_scopes = logger_scopes
        self.runtime_dir = None
        self.socket = SOCKET

    def _set_up(self):
        # mkdtemp makes the folder for this user alone, as Wayland wants it.
        self.runtime_dir = self.client_dir = self._folder("dentaku-wayland-")
        config = os.path.join(self.runtime_dir, "weston.ini")
        red, green, blue = BACKGROUND
        with open(config, "w") as out:
            out.write(CONFIG.format(background=(red << 16) | (green << 8) | blue))
        self.log_path = os.path.join(self.runtime_dir, "weston.log")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        # The compositor and its clients share a private session bus.
        self.bus = self._enter(SessionBus(self.bus_config))
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        if self.backend == "x11":
            # Room beside the output, where the pointer can leave it.
            self.x = self._enter(XServer(self.width * self.scale + 64,
                                         self.height * self.scale + 64))
            env["DISPLAY"] = self.x.display
        options = [] if self.stock else ["--use-pixman", f"--config={config}"]
        if self.logger_scopes is not None:
            options.append(f"--logger-scopes={self.logger_scopes}")
        socket = os.path.join(self.runtime_dir, SOCKET)
        self._launch(
            ["weston", f"--backend={self.backend}-backend.so", f"--socket={SOCKET}",
             f"--width={self.width}", f"--height={self.height}", f"--scale={self.scale}"]
            + options, env,
            lambda: os.path.exists(socket) and (
                self.backend != "x11" or self.output_window() is not None),
            DEFAULT_TIMEOUT)
        if self.backend == "x11" and not self.stock:
            self._wait_for_shell()

    def _wait_for_shell(self):
        """Waits until Weston's shell client has drawn the desktop's
        background: until then the output is black, and a window is found by
        the background around it."""
        self.park_pointer()
        width, height = self.width * self.scale, self.height * self.scale
        points = ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1),
                  (width // 2, height // 2))

        def background_drawn():
            # All but one: Weston may still draw its cursor over one of them.
            image = self.capture()
            return sum(image.pixel(x, y) == BACKGROUND for x, y in points) >= len(points) - 1

        wait_until(background_drawn, "Weston's shell to draw the background", interval=0.05)

    def output_window(self):
        """Weston's output window, by its name."""
        for window_id, name in self.x.top_level_windows():
            if name and name.startswith("Weston Compositor"):
                geometry = self.x.geometry(window_id)
                if geometry is not None:
                    return window_id, geometry
        return None


def main():
    return compositor.main(__doc__, "weston_session", "backend", BACKENDS, "x11",
                           missing_tools, Weston)


if __name__ == "__main__":
    sys.exit(main())
