"""A private X server for driving the real calculator window.

Starts Xvfb on a free display number of its own, with a private
D-Bus session bus beside it, runs programs on it, finds their windows, sends
real input through XTEST (xdotool), reads the clipboard (xclip) and takes
pictures of the screen. Every wait is bounded (waiting.py); a failed one
shows the server's windows and a screenshot of its screen.

Uses Debian's X tools, dbus-daemon, python3-xlib and python3-pil.
"""

import os
import random
import shutil
import subprocess

import Xlib.display
import Xlib.error
import Xlib.protocol.event
import Xlib.X
import Xlib.Xatom

from harness.image import Geometry, Image
from harness.processes import Programs, start_reporting, stop_process
from harness.resources import Resources
from harness.session_bus import SessionBus
from harness.waiting import DEFAULT_TIMEOUT, output_path, wait_until

# xwininfo and xprop for the tests and atspi_client that call them.
TOOLS = ("Xvfb", "xdotool", "xclip", "xwininfo", "xlogo", "xprop", "dbus-daemon")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


# The display numbers a private Xvfb picks from, and how many it tries.
DISPLAYS = (100, 30000)
ATTEMPTS = 10


# X11's keysym of the compose key.
MULTI_KEY = 0xff20


class XvfbEnded(RuntimeError):
    """Xvfb ended before it was ready: its display number is taken."""


class XServer(Resources):
    """Xvfb with one 24-bit screen at 96 pixels per inch, and no window
    manager: a top-level window's client area sits at the window's origin.
    Its clients share a private session bus."""

    def __init__(self, width=1024, height=768, dpi=96):
        super().__init__()
        self.width, self.height = width, height
        self.dpi = dpi  # None: Xvfb's own
        self._programs = Programs()
        self._runtime_dir = None
        self._bus = None
        self._connection = None
        self.display = None

    def _set_up(self):
        self._runtime_dir = self._folder("dentaku-xdg-")
        self._bus = self._enter(SessionBus())
        # A display number of our own choosing, at random and far from the
        # low ones: an Xvfb that takes the number another is just giving up
        # can lose its socket to the other's clean-up. A number in use makes
        # Xvfb end at once; then another is tried. (xvfb-run -a and
        # xvfbwrapper take the lowest number whose lock file is gone, and
        # xvfbwrapper waits a fixed time where -displayfd says "ready".)
        tried = []
        for attempt in range(ATTEMPTS):
            tried.append(random.randrange(*DISPLAYS))
            try:
                number = self._start_xvfb(tried[-1])
                break
            except XvfbEnded:
                if attempt == ATTEMPTS - 1:
                    raise XvfbEnded(f"Xvfb could not take any of the displays {tried}: each is "
                                    "in use, or Xvfb cannot start here (run it by hand to see "
                                    "why)") from None
        self.display = ":" + number
        self._give_the_compose_key_a_keycode()
        # Its programs end before it.
        self._at_exit(self._programs.stop_all)
        self._witness(f"the X server {self.display}", self.describe)

    def _start_xvfb(self, display):
        """Starts Xvfb on `display` and returns the number it reports once
        it is ready; XvfbEnded when it ends first (the number is taken)."""
        # -noreset: an X server resets when its last client leaves, and the
        # reset drops every client it has accepted but not yet set up. The
        # tests' short-lived clients (xdotool, xclip) leave all the time; a
        # program connecting just then would get "could not connect to display".
        process, number = start_reporting(
            lambda fd: ["Xvfb", f":{display}", "-displayfd", str(fd), "-screen", "0",
                        f"{self.width}x{self.height}x24",
                        *(["-dpi", str(self.dpi)] if self.dpi is not None else []),
                        "-nolisten", "tcp", "-noreset"],
            f"Xvfb on :{display}", "display number", ended=XvfbEnded)
        self._at_exit(stop_process, process)
        return number

    def _give_the_compose_key_a_keycode(self):
        """The compose key (Multi_key) on the last keycode that has no key,
        as on a keyboard that has one. Xvfb's keymap has none, and xdotool
        binds a keysym it cannot find to a spare keycode for the moment of
        the press and takes it back: a program that reads the changed keymap
        only after that gets a key without a keysym (Qt composed nothing, and
        Orca 43, told of the key, failed on it with a TypeError)."""
        connection = Xlib.display.Display(self.display)
        try:
            first = connection.display.info.min_keycode
            mapping = connection.get_keyboard_mapping(
                first, connection.display.info.max_keycode - first + 1)
            free = max(first + i for i, keysyms in enumerate(mapping) if not any(keysyms))
            connection.change_keyboard_mapping(free, [(MULTI_KEY,) * len(mapping[0])])
            connection.sync()
        finally:
            connection.close()

    def describe(self):
        """Its named windows, and where a screenshot of its screen was saved."""
        named = [f'{window_id:#x} "{name}" {self.geometry(window_id) or "not viewable"}'
                 for window_id, name in self.top_level_windows() if name]
        shot = output_path("screen", ".png")
        Image.grab(self.display).write_png(shot)
        return "windows: " + ("\n  ".join([""] + named) if named else "none") + \
            f"\nscreenshot: {shot}"

    def display_env(self):
        """This process's environment with only this display and its session
        bus put in, and no other display to reach."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY")}
        env.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self._bus.address)
        return env

    def env(self):
        """The environment for a client: this display and its session bus, Qt
        on X11 with no inherited Qt settings, and a UTF-8 locale with "." as
        the decimal separator."""
        env = {k: v for k, v in self.display_env().items() if not k.startswith("QT_")}
        env.update(QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=self._runtime_dir)
        return env

    def run(self, *args, input=None, timeout=DEFAULT_TIMEOUT):
        """Runs an X client to its end and returns its standard output."""
        done = subprocess.run(args, env=self.env(), input=input, capture_output=True,
                              timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): "
                               f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout

    def start(self, args, log, env=None):
        """Starts a program on this display, in `env` (by default env()); it is
        stopped with the server."""
        return self._programs.start(args, env or self.env(), log)

    # Windows, read over a connection of the harness's own (python3-xlib)

    def _x(self):
        """The harness's connection to the server, opened at first use: a
        server whose only clients are the programs under test still sees
        them come and go as they would without it."""
        if self._connection is None:
            self._connection = Xlib.display.Display(self.display)
            self._at_exit(self._connection.close)
        return self._connection

    def _property(self, window, name, kind=Xlib.X.AnyPropertyType):
        """The window's property `name` (its value), or None where it has none."""
        x = self._x()
        found = window.get_full_property(x.intern_atom(name), kind)
        return None if found is None else found.value

    def top_level_windows(self):
        """(id, name) of the root window's children, their names as a window
        manager reads them: the UTF-8 _NET_WM_NAME first, else WM_NAME. A
        window that went away meanwhile is left out."""
        windows = []
        for window in self._x().screen().root.query_tree().children:
            try:
                name = self._property(window, "_NET_WM_NAME") or self._property(window, "WM_NAME")
            except Xlib.error.XError:
                continue
            windows.append((window.id, None if name is None else name.decode(errors="replace")))
        return windows

    def windows_of(self, pid):
        """Ids of the top-level windows that the process `pid` made, by their
        _NET_WM_PID: Qt sets it on each of its windows."""
        return [window_id for window_id, _ in self.top_level_windows()
                if self.window_pid(window_id) == pid]

    def window_pid(self, window_id):
        try:
            value = self._property(self._x().create_resource_object("window", window_id),
                                   "_NET_WM_PID", Xlib.Xatom.CARDINAL)
        except Xlib.error.XError:
            return None  # gone meanwhile
        return int(value[0]) if value else None

    def window_class(self, window_id):
        """(instance, class) of the window's WM_CLASS, by which docks match a
        window to its desktop entry; None where it has none or is gone."""
        try:
            return self._x().create_resource_object("window", window_id).get_wm_class()
        except Xlib.error.XError:
            return None

    def geometry(self, window_id):
        """The window's Geometry on the screen, or None once it is gone or not
        viewable."""
        x = self._x()
        window = x.create_resource_object("window", window_id)
        try:
            if window.get_attributes().map_state != Xlib.X.IsViewable:
                return None
            size = window.get_geometry()
            # The outer corner, border included, as xwininfo gives it.
            origin = x.screen().root.translate_coords(window, -size.border_width,
                                                      -size.border_width)
        except Xlib.error.XError:
            return None
        return Geometry(origin.x, origin.y, size.width, size.height)

    def visible_windows(self, name):
        """[(id, Geometry)] of the viewable top-level windows called `name`."""
        found = []
        for window_id, window_name in self.top_level_windows():
            if window_name == name:
                geometry = self.geometry(window_id)
                if geometry is not None:
                    found.append((window_id, geometry))
        return found

    def wait_for_window(self, name, timeout=DEFAULT_TIMEOUT):
        windows = wait_until(lambda: self.visible_windows(name),
                             f'a window called "{name}"', timeout)
        if len(windows) != 1:
            raise AssertionError(f'{len(windows)} windows called "{name}"')
        return windows[0]

    def wait_for_no_window(self, name, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.visible_windows(name),
                   f'the window "{name}" to close', timeout)

    def capture(self, window_id):
        """What the screen shows where the window is."""
        geometry = self.geometry(window_id)
        if geometry is None:
            raise RuntimeError(f"window {window_id:#x} is gone or not viewable")
        return Image.grab(self.display, geometry)

    # Input through XTEST, as a user's

    def click(self, x, y):
        # The server handles the motion before the button: no need to wait
        # for it (and mousemove --sync would wait forever for a pointer that
        # is already there).
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.run("xdotool", "key", "--clearmodifiers", *names)

    def type(self, text):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "20", text)

    # The clipboard

    def set_clipboard(self, text):
        # xclip stays behind to serve the selection until another client
        # takes it; it ends with the server at the latest.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env(),
                       input=text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DEFAULT_TIMEOUT, check=True)

    def clipboard(self):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env(),
                              capture_output=True, timeout=DEFAULT_TIMEOUT)
        return done.stdout.decode() if done.returncode == 0 else None


def handled_all(server, window_id, timeout=DEFAULT_TIMEOUT):
    """Returns once the program that owns `window_id` has read every event
    the X server sent it before this call, whichever of its windows (a box
    too) they went to: the answer to a _NET_WM_PING, which Qt sends back as
    it reads the ping, comes after them. Keys it has read are then queued
    for its widgets, ahead of anything it reads later, a D-Bus call too."""
    connection = Xlib.display.Display(server.display)
    try:
        root = connection.screen().root
        root.change_attributes(
            event_mask=Xlib.X.StructureNotifyMask | Xlib.X.SubstructureNotifyMask)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        ping = connection.intern_atom("_NET_WM_PING")
        token = random.getrandbits(31)
        window = connection.create_resource_object("window", window_id)
        window.send_event(Xlib.protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [ping, token, window_id, 0, 0])),
            event_mask=0, onerror=Xlib.error.CatchError())
        connection.flush()

        def answered():
            while connection.pending_events():
                event = connection.next_event()
                if (event.type == Xlib.X.ClientMessage and event.client_type == protocols
                        and list(event.data[1][:2]) == [ping, token]):
                    return True
            return False

        wait_until(answered, f"the program of window {window_id:#x} to answer a ping after "
                             "the input sent before it", timeout, interval=0.01)
    finally:
        connection.close()

