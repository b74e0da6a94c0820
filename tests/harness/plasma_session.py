"""KDE Plasma's compositor, kwin_wayland, as a Plasma session on Wayland
has it, nested in a private Xvfb (desktops.Kwin) and driven as a real seat
through XTEST into that Xvfb: kwin takes the keys from its X11 window as it
takes them from a keyboard, and hands them to its clients and to the screen
reader's keyboard monitor alike.

What Plasma's session gives its programs beside the compositor, each of
our own: a session bus with the machine's services (the accessibility bus
is started on it as it is asked for), the screen reader's setting on that
bus as Plasma's accessibility settings make it, and Xwayland, which kwin
starts on the first X client, on an X display whose sockets the session
holds as Plasma's kwin_wayland_wrapper does (Orca 48 will not start
without an X display), and the desktop portal, running before any program
starts, as Plasma's own programs have started it by then. kwin 6.3 owns
org.freedesktop.a11y.Manager there and tells Orca of every key itself;
kwin 5.27 does not, and Orca 43 takes the keys from the programs'
accessibility bridges.

Use as a context manager:

    with PlasmaSession() as plasma:
        plasma.start([program], log)
        plasma.keys("Tab", "shift+Tab")
        plasma.type("12")

Only the Python standard library, python3-gi's Gio, kwin_wayland, Xwayland
and the harness's X tools.
"""

import functools
import os
import random
import re
import shutil
import socket
import subprocess
import tempfile

from harness import seat, x_server
from harness.desktops import Kwin, plain_kwin
from harness.image import Geometry
from harness.session_bus import missing_gio
from harness.waiting import DEFAULT_TIMEOUT, wait_until

PROGRAMS = ("kwin_wayland", "Xwayland", "dbus-daemon")

# Where X servers keep their sockets and lock files.
X_SOCKETS = "/tmp/.X11-unix"
# The one kwin to tell screen readers of the keys, from Plasma 6.3.
KEYBOARD_MONITOR = "org.freedesktop.a11y.Manager"
# The desktop portal, which Qt programs register with as they start.
PORTAL = "org.freedesktop.portal.Desktop"
# kwin's list of the keyboards whose keys bypass the input method.
SKIPS_INPUT_METHOD = "KWIN_DEVICE_SKIPS_INPUT_METHOD"
# Where kwin puts each new window: at the output's centre, named rather than
# left to the release's default, so that a test knows where a new window
# will be before any picture shows it (new_window_place).
CENTRED_PLACEMENT = """
[Windows]
Placement=Centered
"""


def missing_tools():
    missing = [tool for tool in PROGRAMS + x_server.TOOLS if shutil.which(tool) is None]
    return missing + missing_gio()


@functools.lru_cache(maxsize=None)
def kwin_version():
    """kwin's release as numbers, (6, 3, 6) for 6.3.6."""
    with tempfile.TemporaryDirectory(prefix="dentaku-kwin-") as folder:
        done = subprocess.run([plain_kwin(folder), "--version"], capture_output=True, text=True,
                              timeout=DEFAULT_TIMEOUT)
    found = re.search(r"\d+(?:\.\d+)+", done.stdout + done.stderr)
    if found is None:
        raise RuntimeError(f"no version in kwin_wayland --version: {done.stdout!r}")
    return tuple(int(n) for n in found.group(0).split("."))


class XDisplaySockets:
    """An X display number of our own with its sockets listening, held as
    an X server holds them: its lock file, its abstract socket and its
    socket in X_SOCKETS. Whoever is given the sockets serves the display
    (Xwayland, which kwin starts on the first client). The number is
    chosen at random, far from the low ones, as for the harness's Xvfb;
    one in use (its lock file there, or its abstract socket bound, in
    another system too) is passed over."""

    ATTEMPTS = 10

    def __init__(self):
        self.number = None
        self.sockets = []
        self._paths = []

    @property
    def display(self):
        return f":{self.number}"

    def fds(self):
        return [s.fileno() for s in self.sockets]

    def __enter__(self):
        if not os.path.isdir(X_SOCKETS):
            raise RuntimeError(f"{X_SOCKETS} is missing, where X servers keep their sockets "
                               "(the system's tmpfiles make it, mode 1777)")
        tried = []
        for _ in range(self.ATTEMPTS):
            tried.append(random.randrange(*x_server.DISPLAYS))
            if self._take(tried[-1]):
                return self
        raise RuntimeError(f"no X display free for Xwayland among {tried}")

    def _take(self, number):
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            return False
        self._paths.append(lock)
        os.write(fd, f"{os.getpid():10d}\n".encode())
        os.close(fd)
        path = os.path.join(X_SOCKETS, f"X{number}")
        try:
            for address in ("\0" + path, path):
                listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sockets.append(listener)
                listener.bind(address)
                if address == path:
                    self._paths.append(path)
                listener.listen(64)
                listener.set_inheritable(True)
        except OSError:
            self.__exit__()
            return False
        self.number = number
        return True

    def __exit__(self, *exc):
        for listener in self.sockets:
            listener.close()
        for path in reversed(self._paths):
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass
        self.sockets, self._paths = [], []
        return False


class PlasmaSession(Kwin):
    """kwin_wayland with Xwayland and the accessibility bus, nested in a
    private Xvfb. `env()` is a client's environment in the session,
    `start()` runs a client, `keys()` and `type()` are the seat;
    `presses` lists every key pressed so far, by keysym name."""

    # None of the caller's desktop reaches the session's programs.
    CLIENT_DROPS = ("QT_", "DBUS_", "XDG_", "GTK_", "GDK_", "KDE_")

    def __init__(self, width=1024, height=768, kwin_args=(), input_method=None,
                 decorated=False):
        """`kwin_args`: more of kwin_wayland's options (`--inputmethod
        PATH`, say). `input_method`: what kwin starts as its input method, a
        function of kwin's configuration folder that writes the method's
        settings there and gives its program (fcitx5.input_method).
        `decorated`: kwin draws the windows' title bars, as on a desktop."""
        # The machine's session configuration: the accessibility bus is
        # one of its services.
        super().__init__(width, height, bus_config=None, decorated=decorated)
        self.kwin_args = tuple(kwin_args)
        self.input_method = input_method
        self.home = None
        self.x_display = None
        self._x_sockets = None
        self.presses = []

    def _set_up(self):
        # Made before the bus, so that the services it starts are told of
        # the display.
        self.home = self._folder("dentaku-plasma-home-")
        self._x_sockets = self._enter(XDisplaySockets())
        self.x_display = self._x_sockets.display
        super()._set_up()
        self._witness("the Plasma session", self.describe)
        if self.tells_screen_readers_of_keys():
            wait_until(self.has_keyboard_monitor,
                       f"kwin to own {KEYBOARD_MONITOR}")
        self._start_portal()

    def _start_portal(self):
        """The desktop portal running before any program starts, as in a
        Plasma session, where Plasma's own Qt programs start it as they
        register with it at login. A Qt 6.11 program whose own registration
        starts the portal registers a second time as it sees the portal
        come (its watcher for the portal does not know of the call still
        waiting for its answer), and the portal refuses the second, which
        Qt logs as a warning: "Connection already associated with an
        application ID"."""
        from gi.repository import GLib
        activatable = self._call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "ListActivatableNames", None,
                                 "(as)").unpack()[0]
        if PORTAL in activatable:
            # Answered once the portal holds its name.
            self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "StartServiceByName", GLib.Variant("(su)", (PORTAL, 0)), "(u)")

    def describe(self):
        return (f"kwin {'.'.join(map(str, kwin_version()))}, Xwayland on {self.x_display}, "
                f"{KEYBOARD_MONITOR} {'owned' if self.has_keyboard_monitor() else 'not owned'}")

    def command(self, env):
        args, env = super().command(env)
        with open(os.path.join(env["XDG_CONFIG_HOME"], "kwinrc"), "a") as config:
            config.write(CENTRED_PLACEMENT)
        xwayland = ["--xwayland", "--xwayland-display", self.x_display]
        for fd in self._x_sockets.fds():
            xwayland += ["--xwayland-fd", str(fd)]
        if self.input_method is not None:
            # kwin's child: it reads its settings where kwin reads its own.
            xwayland += ["--inputmethod", self.input_method(env["XDG_CONFIG_HOME"])]
            # kwin 6.7 hands no key to the input method from a keyboard whose
            # name is in this comma-separated list, which is [""] when unset;
            # the nesting X server's keyboard has an empty name, so the input
            # method would be passed over and the keys typed into the program
            # as they are. A name no keyboard has leaves every key to it, as
            # on a desktop's named keyboards.
            env[SKIPS_INPUT_METHOD] = "dentaku-no-such-keyboard"
        return args + xwayland + list(self.kwin_args), env

    def new_window_place(self, size):
        """The Geometry, on the nesting X server's screen, where kwin puts
        a new window of `size` (width, height) without a frame: the
        output's centre (CENTRED_PLACEMENT)."""
        _, output = self.output("the place of a new window")
        width, height = size
        return Geometry(output.x + (output.width - width) // 2,
                        output.y + (output.height - height) // 2, width, height)

    def pass_fds(self):
        return tuple(self._x_sockets.fds())

    def bus_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY")
               and not k.startswith(self.CLIENT_DROPS)}
        # Not the X display: kwin tells the bus of it once its Xwayland
        # runs. A service that asked for the display before would wait for
        # kwin to start Xwayland while kwin waited for the service (the
        # accessibility bus's launcher, that kwin's own bridge asks for
        # the bus's address, and that puts the address on the display).
        env.update(self._desktop_env())
        del env["DISPLAY"]
        return env

    def _desktop_env(self):
        """What Plasma's start-up puts in its session's environment."""
        return dict(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                    XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                    XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                    XDG_RUNTIME_DIR=self.client_dir,
                    XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE",
                    XDG_SESSION_DESKTOP="KDE", KDE_SESSION_VERSION=str(kwin_version()[0]),
                    DISPLAY=self.x_display)

    def env(self):
        """A client's environment: a Wayland session of Plasma with its
        Xwayland beside it, as a program started from Plasma's menu has it,
        and a UTF-8 locale with "." as the decimal separator."""
        env = super().env()
        env.update(self._desktop_env())
        env.update(WAYLAND_DISPLAY=self.socket, LC_ALL="C.UTF-8")
        return env

    # The session's bus

    def _call(self, name, path, interface, method, args=None, reply=None):
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            self.bus.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            return bus.call_sync(name, path, interface, method, args,
                                 GLib.VariantType(reply) if reply else None, 0,
                                 int(DEFAULT_TIMEOUT * 1000), None)
        finally:
            bus.close_sync(None)

    def owned(self, name):
        from gi.repository import GLib
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]

    def has_keyboard_monitor(self):
        """Whether kwin tells screen readers of the keys itself, as mutter's
        GnomeSession.has_keyboard_monitor says of mutter."""
        return self.owned(KEYBOARD_MONITOR)

    @staticmethod
    def tells_screen_readers_of_keys():
        """Whether this kwin reports the keys to a screen reader itself."""
        return kwin_version() >= (6, 3)

    def screen_reader_on(self):
        """The screen reader's setting on, as Plasma's accessibility
        settings (kaccess) set it on the accessibility bus's status: Qt's
        bridge then serves the screen reader. The bus of Debian testing's
        at-spi2-core has no such setting any more: there the screen
        reader's own IsEnabled, which Orca sets as it starts, does that."""
        from gi.repository import GLib
        status = ("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties")
        held = self._call(*status, "GetAll", GLib.Variant("(s)", ("org.a11y.Status",)),
                          "(a{sv})").unpack()[0]
        if "ScreenReaderEnabled" in held:
            self._call(*status, "Set", GLib.Variant("(ssv)", ("org.a11y.Status",
                                                              "ScreenReaderEnabled",
                                                              GLib.Variant("b", True))))

    # The seat

    def keys(self, *names):
        """Each key pressed and released in turn, at machine speed;
        "shift+Tab" holds Shift."""
        self.x.run("xdotool", "key", "--clearmodifiers", *names)
        self.presses += seat.presses(names)

    def type(self, text):
        """Each character typed as its key, as a person types."""
        self.x.type(text)
        self.presses += seat.presses(text)
