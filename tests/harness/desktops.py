"""Private Wayland desktops for tests: sway, kwin and mutter, each nested in
a private Xvfb so that it has a seat (input sent to its X window through
XTEST reaches the clients as Wayland input), and Weston (weston_session.py)
behind the same face.

Each desktop has its own runtime folders, its own private D-Bus session bus
(libdbus never autolaunches one through X) and its own X server; everything
it started is stopped when it ends, also on failure.

As a program it runs a command inside a desktop and returns its status:

    python3 -m harness.desktops [--desktop sway|kwin|mutter|weston] -- COMMAND [ARGS...]

The command sees WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY and
DBUS_SESSION_BUS_ADDRESS of the desktop. Only the Python standard library,
the compositors and Debian's X and D-Bus tools are used.
"""

import glob
import os
import pwd
import shutil
import stat
import sys

from harness import x_server
from harness import weston_session
from harness import compositor
from harness.compositor import BACKGROUND, Compositor
from harness.session_bus import SessionBus
from harness.waiting import DEFAULT_TIMEOUT, wait_until
from harness.x_server import XServer

DESKTOPS = ("sway", "kwin", "mutter", "weston")
PROGRAMS = {"sway": "sway", "kwin": "kwin_wayland", "mutter": "mutter", "weston": "weston"}

# sway: the windows float where sway puts them (centred) at the size they
# ask for, drawn without sway's borders and title bars (SWAY_UNDECORATED),
# on the one colour the tests know; no Xwayland, no bar.
SWAY_UNDECORATED = """\
default_border none
default_floating_border none
"""
SWAY_CONFIG = """\
output * bg #{background:06x} solid_color
for_window [app_id=".*"] floating enable
focus_follows_mouse no
xwayland disable
"""

KWIN_RULES = """\
[General]
count=1
rules=1

[1]
Description=no decoration
noborder=true
noborderrule=2
wmclassmatch=0
"""


def missing_tools(desktop):
    tools = [PROGRAMS[desktop], "dbus-daemon"] + list(x_server.TOOLS)
    if desktop == "sway" and os.geteuid() == 0:
        tools.append("setpriv")
    return [tool for tool in tools if shutil.which(tool) is None]


class NestedDesktop(Compositor):
    """A compositor with one output of width x height inside a private Xvfb,
    at its top left, on a private session bus of `bus_config` (None, the
    default: the machine's session configuration, whose services can be
    activated). `scale`: the output's scale, for those that take one.
    Subclasses say how to start the
    compositor. The clients' runtime folder is their own: the compositor's
    may belong to another user, and the socket is named by its path."""

    CLIENT_DROPS = ("QT_", "DBUS_")

    def __init__(self, width=640, height=480, scale=1, bus_config=None):
        super().__init__(self.CLIENT_DROPS)
        self.width, self.height, self.scale = width, height, scale
        self.bus_config = bus_config
        self.runtime_dir = None     # the compositor's; client_dir is the clients'
        self._home = None

    def _set_up(self):
        self.runtime_dir = self._folder(f"dentaku-{self.name}-")
        self.client_dir = self._folder("dentaku-client-")
        self._home = os.path.join(self.runtime_dir, "home")
        os.mkdir(self._home)
        self.log_path = os.path.join(self.client_dir, f"{self.name}.log")
        self.x = self._enter(XServer(self.width + 64, self.height + 64))
        self.bus = self._enter(SessionBus(config=self.bus_config, env=self.bus_env()))
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY")
               and not k.startswith(("QT_", "DBUS_"))}
        env.update(DISPLAY=self.x.display, XDG_RUNTIME_DIR=self.runtime_dir, HOME=self._home,
                   XDG_CONFIG_HOME=os.path.join(self._home, ".config"),
                   DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        args, env = self.command(env)

        def listening():
            sockets = [path for path in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                       if stat.S_ISSOCK(os.stat(path).st_mode)]
            if not sockets or self.output_window() is None:
                return False
            self.socket = sockets[0]
            return True

        self._launch(args, env, listening, timeout=3 * DEFAULT_TIMEOUT, pass_fds=self.pass_fds())
        # The empty output, once drawn, against which windows are found:
        # kwin's and mutter's desktops are not of one colour of ours.
        self.park_pointer()
        self.empty_output = None
        previous = [None]

        def settled():
            image, previous[0] = previous[0], self.capture()
            return image is not None and image == previous[0]

        wait_until(settled, f"{self.name} to draw its desktop", interval=0.3)
        self.empty_output = previous[0]

    def command(self, env):
        raise NotImplementedError

    def bus_env(self):
        """The session bus's environment, which the services it starts
        inherit; None: this process's."""
        return None

    def pass_fds(self):
        """Descriptors the compositor inherits."""
        return ()

    def output_window(self):
        """The largest viewable top-level window."""
        best = None
        for window_id, _ in self.x.top_level_windows():
            geometry = self.x.geometry(window_id)
            if geometry is not None and geometry.width >= 64 and (
                    best is None or geometry.width * geometry.height >
                    best[1].width * best[1].height):
                best = (window_id, geometry)
        return best


def _run_as_nobody():
    """setpriv's arguments that run a program as nobody (sway refuses root)."""
    nobody = pwd.getpwnam("nobody")
    return ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
            "--clear-groups", "--"], nobody


class Sway(NestedDesktop):
    """sway on wlroots' X11 backend, drawn by the pixman renderer. sway
    refuses to run as root: then it runs as nobody, in a runtime folder of
    its own; root reaches its socket by its path, and its IPC socket by
    `ipc_socket`. `decorated`: sway draws the windows' borders and title
    bars, as on a desktop."""

    name = "sway"

    def __init__(self, width=640, height=480, scale=1, decorated=False, bus_config=None):
        super().__init__(width, height, scale, bus_config)
        self.decorated = decorated
        self.ipc_socket = None

    def command(self, env):
        if not os.access("/dev/shm", os.W_OK | os.X_OK):
            raise RuntimeError("sway needs a writable /dev/shm, where wlroots makes the shared "
                               "memory of its keymaps and buffers: this machine has none "
                               "(mount a tmpfs there)")
        config = os.path.join(self.runtime_dir, "config")
        self.ipc_socket = os.path.join(self.runtime_dir, "ipc.sock")
        env["SWAYSOCK"] = self.ipc_socket
        red, green, blue = BACKGROUND
        with open(config, "w") as out:
            out.write(SWAY_CONFIG.format(background=(red << 16) | (green << 8) | blue))
            if not self.decorated:
                out.write(SWAY_UNDECORATED)
            out.write(f"output * resolution {self.width * self.scale}x{self.height * self.scale}"
                      f" scale {self.scale}\n")
        env.update(WLR_BACKENDS="x11", WLR_X11_OUTPUTS="1", WLR_RENDERER="pixman",
                   WLR_NO_HARDWARE_CURSORS="1")
        # The desktop's bus stays in sway's environment, so that nothing it
        # runs autolaunches one through X (as nobody it may not connect).
        prefix = []
        if os.geteuid() == 0:
            prefix, nobody = _run_as_nobody()
            for path in (self.runtime_dir, self._home):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            os.chmod(config, 0o644)
        return prefix + ["sway", "--config", config], env


def plain_kwin(folder):
    """A copy of kwin_wayland in `folder`/bin without the file capability
    that exec refuses inside a container; its path."""
    binary = os.path.join(folder, "bin", "kwin_wayland")
    os.mkdir(os.path.dirname(binary))
    shutil.copy(shutil.which("kwin_wayland"), binary)
    return binary


class Kwin(NestedDesktop):
    """kwin_wayland on its X11 windowed backend, painted without OpenGL.
    Debian's binary carries a file capability that exec refuses inside a
    container: a plain copy of it (same name, in the runtime folder) runs.
    `decorated`: kwin draws the windows' title bars and frames, as on a
    desktop."""

    name = "kwin"

    def __init__(self, width=640, height=480, scale=1, bus_config=None, decorated=False):
        super().__init__(width, height, scale, bus_config)
        self.decorated = decorated

    def command(self, env):
        os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
        if not self.decorated:
            # A window rule: no title bar nor frame on any window, so that a
            # window's bounds on the output are those of its client area.
            with open(os.path.join(env["XDG_CONFIG_HOME"], "kwinrulesrc"), "w") as rules:
                rules.write(KWIN_RULES)
        binary = plain_kwin(self.runtime_dir)
        env["KWIN_COMPOSE"] = "Q"
        return [binary, "--x11-display", self.x.display, "--socket", "wayland-dentaku",
                "--width", str(self.width), "--height", str(self.height),
                "--scale", str(self.scale), "--no-lockscreen", "--no-global-shortcuts",
                "--no-kactivities"], env


class Mutter(NestedDesktop):
    """mutter nested in X (GNOME's compositor), without Xwayland, on the
    desktop's session bus."""

    name = "mutter"

    def command(self, env):
        env["MUTTER_DEBUG_DUMMY_MODE_SPECS"] = f"{self.width}x{self.height}"
        return ["mutter", "--nested", "--wayland", "--no-x11",
                "--wayland-display=wayland-dentaku"], env


def Weston(width=640, height=480, scale=1):
    """weston_session's Weston (X11 backend) with the face of the other
    desktops: a session bus of the machine's session configuration, of
    which the clients inherit nothing else."""
    return weston_session.Weston("x11", width, height, scale=scale, bus_config=None,
                                 client_drops=NestedDesktop.CLIENT_DROPS)


CLASSES = {"sway": Sway, "kwin": Kwin, "mutter": Mutter, "weston": Weston}


def main():
    return compositor.main(__doc__, "desktops", "desktop", DESKTOPS, "sway", missing_tools,
                           lambda desktop: CLASSES[desktop]())


if __name__ == "__main__":
    sys.exit(main())
