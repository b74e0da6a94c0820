"""A headless GNOME Shell on Wayland, as a Debian 13 user's session has it,
driven as a real seat through mutter's RemoteDesktop D-Bus API.

What a GNOME session runs beside the shell, each of our own: a system bus
(the shell asks it about the machine, and finds no logind there), a session
bus with the machine's services (the accessibility bus, dconf, the portals
are started on it as they are asked for), PipeWire and WirePlumber (mutter
sends the screen cast that the remote desktop needs through them), and
`gnome-shell --headless --wayland --virtual-monitor WxH`, which starts
Xwayland (Orca 48 needs an X display) and IBus as it does for any user
(once: IBUS_DAEMON_ONCE). Settings live in dconf under a throwaway HOME.

Input goes in one RemoteDesktop session for the whole test, as a remote
desktop client sends it: CreateSession, a ScreenCast session on it with a
RecordMonitor stream of the one monitor, Start; then keysyms and pointer
events. mutter gives the seat a pointer only at the session's first pointer
event, and a program that is already running learns of it only after that
event has passed it by: so the session moves the pointer once at its start,
off where windows go, and waits until its own Xwayland, a client of the
shell like any program, has the seat's pointer.

The screen is read from that same screen-cast stream, a frame at will
(harness/screen_cast.py), as a remote desktop client sees it: GNOME Shell's
own screenshot service answers only GNOME's tools, and on the shell of
Debian testing not even a caller holding their bus names. A new window is
found on a shot by what it changed of the empty desktop taken before it.

Only the Python standard library, python3-gi's Gio and Gst, GStreamer's
base plugins and pipewiresrc, python3-pil, GNOME Shell and Debian's dbus,
pipewire and wireplumber.
"""

import functools
import glob
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys

from harness.compositor import round_trip_at
from harness.image import Geometry, Image
from harness.processes import Programs, start_reporting, stop_process
from harness.resources import Resources
from harness.screen_cast import MonitorStream, missing_packages
from harness.seat import strokes
from harness.session_bus import missing_gio
from harness.waiting import DEFAULT_TIMEOUT, Timeout, log_tail, output_path, testimony, wait_until

PROGRAMS = ("gnome-shell", "dbus-daemon", "pipewire", "wireplumber", "Xwayland", "gsettings")

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={directory}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# GNOME Shell's note that its start-up is complete: its overview shown.
SHELL_STARTED = "GNOME Shell started at "
# mutter's note of the X display it gave Xwayland.
XWAYLAND_DISPLAY = re.compile(r"Using public X11 display (:\d+)")

# No screen lock: without a display manager GNOME Shell cannot lock.
NO_SCREEN_LOCK = (("org.gnome.desktop.screensaver", "lock-enabled", "false"),
                  ("org.gnome.desktop.lockdown", "disable-lock-screen", "true"))
# No picture behind the windows. Without a systemd user session, GNOME Shell
# 43 starts ibus-daemon itself, forking with a child set-up function in
# JavaScript; a child forked while another of the shell's threads held
# GLib's type lock waited for it for ever (its stack: g_spawn_async, gjs,
# g_type_get_qdata, g_rw_lock_reader_lock), and the shell for the child:
# nothing moved, RemoteDesktop's CreateSession went unanswered (2 of some
# 50 runs of the Orca test on a busy machine). Both times the shell stood
# still just as its start-up loads the desktop's picture in a thread of its
# own (Debian's default, which it then cannot read); with none to load,
# that thread is not there. GNOME 48 forks through the shell's own C function,
# and keeps its picture: there the picture's absence changed the timing of
# the shell's start-up, and IBus was left without an engine more often
# (IBUS_DAEMON_ONCE says why, and how the session avoids it now).
NO_PICTURE = (("org.gnome.desktop.background", "picture-options", "none"),)
# The ibus-daemon that GNOME Shell finds first on its PATH: the real one
# ({daemon}), started only while no other start of it runs ({lock} held).
# Without a systemd user manager (which runs IBus's unit, and the shell
# then starts no daemon) GNOME Shell starts ibus-daemon as it starts, and
# again with --replace as Xwayland comes up; in every session, so the
# shell's first calls to IBus went to a daemon that was being replaced.
# Its IBus manager, when one of them fails ("The connection is closed",
# from IBusManager._onConnected), clears what it has set up, by then with
# the new daemon too if that answered first: most likely why the input
# source was once in a while never given to IBus ("No global engine" from
# `ibus engine`, after that failure in the shell's log: 1 Orca test of 12
# on GNOME 48 with the machine busy). With the second start refused, one
# daemon runs from the start, as under Debian's unit, without XIM (which
# Xwayland's session scripts start where mutter runs them).
IBUS_DAEMON_ONCE = """#!/bin/sh
exec flock --nonblock --conflict-exit-code 0 {lock} {daemon} "$@"
"""
# The first GNOME Shell known to fork ibus-daemon in C.
FORKS_IN_C = (48,)


@functools.lru_cache(maxsize=None)
def shell_version():
    """GNOME Shell's release as a tuple of numbers, (43, 9) for 43.9."""
    done = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True,
                          timeout=DEFAULT_TIMEOUT)
    found = re.search(r"\d+(?:\.\d+)*", done.stdout)
    if found is None:
        raise RuntimeError(f"no version in gnome-shell --version: {done.stdout!r}")
    return tuple(int(n) for n in found.group(0).split("."))
# The file by which GNOME Shell (in its data folder) knows that it told this
# user once that it cannot lock the screen. Without it the shell says so in
# a notification when its start-up is complete, whatever the settings say,
# at a moment of its own: on a busy machine after Orca came, which read it
# and took its focus from the window under test.
LOCK_WARNING_SHOWN = os.path.join("gnome-shell", "lock-warning-shown")

# A desktop of one colour behind the windows, and windows that come and go
# without an animation: settings for a session whose shots are compared.
BACKGROUND = (0x20, 0x40, 0x60)
PLAIN_DESKTOP = (
    ("org.gnome.desktop.background", "picture-options", "none"),
    ("org.gnome.desktop.background", "color-shading-type", "solid"),
    ("org.gnome.desktop.background", "primary-color", "#204060"),
    ("org.gnome.desktop.interface", "enable-animations", "false"),
    ("org.gnome.desktop.notifications", "show-banners", "false"),
)

# RecordMonitor's cursor-mode: the pointer left out of the frames.
CURSOR_HIDDEN = 0

# The names of the X input devices of Xwayland's X server, one a line; the
# pointer of a Wayland seat is there once the seat has one (xwayland-pointer:N).
X_INPUT_DEVICES = """
import Xlib.display
from Xlib.ext import xinput
print("\\n".join(d.name for d in Xlib.display.Display().xinput_query_device(xinput.AllDevices).devices))
"""
SEAT_POINTER = "xwayland-pointer:"
SEAT_KEYBOARD = "xwayland-keyboard:"

# evdev's code of the left button, as NotifyPointerButton takes it.
BTN_LEFT = 0x110

# Keysyms of the keys the tests press, by the names xdotool and Orca use.
KEYSYMS = {"Tab": 0xff09, "ISO_Left_Tab": 0xfe20, "Return": 0xff0d, "KP_Enter": 0xff8d,
           "Escape": 0xff1b, "BackSpace": 0xff08, "Shift_L": 0xffe1, "Control_L": 0xffe3,
           "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54, "Multi_key": 0xff20,
           "space": 0x20, "plus": 0x2b, "minus": 0x2d, "asterisk": 0x2a, "slash": 0x2f,
           "equal": 0x3d, "period": 0x2e}


def keysym(name):
    """The keysym of a key name or of one character (digits and letters)."""
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and ord(name) < 0x100:
        return ord(name)
    raise KeyError(f"no keysym known for {name!r}")


def missing_tools():
    missing = [tool for tool in PROGRAMS if shutil.which(tool) is None]
    return missing + missing_gio() + missing_packages()


# Where X servers, Xwayland among them, put their sockets.
X11_SOCKETS = "/tmp/.X11-unix"


def x11_socket_directory_ready():
    """Returns once X11's socket directory is there, writable by all and
    sticky, as a booted system makes it (systemd-tmpfiles). mutter will not
    start Xwayland otherwise. In a system never booted, as a throwaway,
    the first X server makes it with mkdir, then chmod: a shell started
    beside it that looked in between found it "not writable" and ended.
    Made here the same way where it is missing, and waited for."""
    try:
        os.mkdir(X11_SOCKETS)
        os.chmod(X11_SOCKETS, 0o1777)
    except FileExistsError:
        pass

    def ready():
        mode = os.lstat(X11_SOCKETS).st_mode
        return stat.S_ISDIR(mode) and mode & 0o1022 == 0o1022
    wait_until(ready, f"{X11_SOCKETS} to be writable by all and sticky")


class GnomeSession(Resources):
    """Use as a context manager. `env()` is a client's environment in the
    session; `start()` runs a client; `keys()`, `move()` and `click()`
    are the seat."""

    def __init__(self, width=1280, height=800, settings=()):
        super().__init__()
        self.width, self.height = width, height
        # (schema, key, value) set in dconf before the shell starts.
        self.settings = NO_SCREEN_LOCK + tuple(settings)
        if shell_version() < FORKS_IN_C:
            self.settings = NO_PICTURE + self.settings
        self.runtime_dir = self.home = None
        self.system_address = self.session_address = None
        self.wayland_display = self.x_display = self.x_authority = None
        self.log_path = None
        self._programs = Programs()
        self._shell = None
        self._bus = None
        self._session = self._stream = None
        # The frames of the monitor, once the stream has its PipeWire node.
        self._frames = None
        # The key presses sent so far, by keysym name, modifiers included.
        self.presses = []

    # The session

    def _set_up(self):
        self.runtime_dir = self._folder("dentaku-gnome-")
        os.chmod(self.runtime_dir, 0o700)
        self.home = os.path.join(self.runtime_dir, "home")
        os.mkdir(self.home)
        self.log_path = os.path.join(self.runtime_dir, "gnome-shell.log")
        warned = os.path.join(self.base_env()["XDG_DATA_HOME"], LOCK_WARNING_SHOWN)
        os.makedirs(os.path.dirname(warned))
        open(warned, "w").close()
        self._write_ibus_daemon_once()
        self._at_exit(self._programs.stop_all)
        self.system_address = self._start_bus("system", SYSTEM_BUS_CONFIG)
        self.session_address = self._start_bus("session", None)
        self._connect()
        for schema, key, value in self.settings:
            self.gsettings("set", schema, key, value)
        self._start_pipewire()
        self._start_shell()
        self._start_remote_desktop()

    def _write_ibus_daemon_once(self):
        """IBUS_DAEMON_ONCE in the session's own folder of programs, which
        base_env() puts first on the PATH."""
        daemon = shutil.which("ibus-daemon")
        if daemon is None:
            return
        os.mkdir(self._programs_folder())
        path = os.path.join(self._programs_folder(), "ibus-daemon")
        with open(path, "w") as script:
            script.write(IBUS_DAEMON_ONCE.format(
                lock=shlex.quote(os.path.join(self.runtime_dir, "ibus-daemon.lock")),
                daemon=shlex.quote(daemon)))
        os.chmod(path, 0o755)

    def _programs_folder(self):
        return os.path.join(self.runtime_dir, "bin")

    def base_env(self):
        """The environment of everything in the session before the shell
        runs: its buses, runtime folder and HOME, none of the caller's
        displays, buses or Qt settings."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY",
                            "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER")
               and not k.startswith(("QT_", "DBUS_", "XDG_", "GTK_", "GDK_"))}
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime_dir,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                   XDG_SESSION_DESKTOP="gnome", LC_ALL="C.UTF-8",
                   # The input method engines that the shell's IBus starts and
                   # that are written in Python (Anthy's) run on the Python
                   # that has Debian's modules, the one the harness runs on,
                   # not on another that the caller's PATH names first.
                   PATH=os.pathsep.join([self._programs_folder(),
                                         os.path.dirname(sys.executable), env.get("PATH", "")]))
        if self.system_address:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_address
        if self.session_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.session_address
        return env

    def env(self):
        """A client's environment: a Wayland session of GNOME with its
        Xwayland beside it, as a program started from the shell has it."""
        env = self.base_env()
        env.update(WAYLAND_DISPLAY=self.wayland_display, DISPLAY=self.x_display)
        if self.x_authority:
            env["XAUTHORITY"] = self.x_authority
        return env

    def start(self, args, log, env=None):
        """Starts a client; it is stopped with the session."""
        return self._programs.start(args, env or self.env(), log)

    def stop(self, process):
        self._programs.stop(process)

    def gsettings(self, *args):
        done = subprocess.run(["gsettings", *args], env=self.base_env(), capture_output=True,
                              text=True, timeout=DEFAULT_TIMEOUT)
        if done.returncode != 0:
            raise RuntimeError(f"gsettings {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout.strip()

    def log(self):
        return log_tail(self.log_path, 10 ** 6)

    def _start_bus(self, kind, config_text):
        config = "--session"
        if config_text is not None:
            folder = os.path.join(self.runtime_dir, f"{kind}-bus")
            os.mkdir(folder)
            path = os.path.join(folder, "bus.conf")
            with open(path, "w") as out:
                out.write(config_text.format(directory=folder))
            config = f"--config-file={path}"
        # The services the session bus starts get the session's environment,
        # and what the shell adds to it (its displays).
        process, address = start_reporting(
            lambda fd: ["dbus-daemon", config, "--nofork", "--nopidfile", f"--print-address={fd}"],
            f"the {kind} bus", "address", env=self.base_env())
        self._at_exit(stop_process, process)
        return address

    def _start_pipewire(self):
        # WirePlumber 0.4 (Debian 12) ends at once where its Bluetooth monitor
        # finds no logind (a system without systemd), and then nothing links
        # a screen cast's consumer to mutter's stream. No Bluetooth here;
        # 0.5 reads no Lua and starts without logind.
        fragments = os.path.join(self.base_env()["XDG_CONFIG_HOME"], "wireplumber",
                                 "bluetooth.lua.d")
        os.makedirs(fragments)
        with open(os.path.join(fragments, "60-no-bluetooth.lua"), "w") as fragment:
            fragment.write("bluez_monitor.enabled = false\n")
        with open(os.path.join(self.runtime_dir, "pipewire.log"), "wb") as log:
            self._programs.start(["pipewire"], self.base_env(), log)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime_dir, "pipewire-0")),
                   "PipeWire's socket")
        with open(os.path.join(self.runtime_dir, "wireplumber.log"), "wb") as log:
            self._programs.start(["wireplumber"], self.base_env(), log)

    def _start_shell(self):
        x11_socket_directory_ready()
        self.wayland_display = "wayland-dentaku"
        # No session manager to register with: asked for where the shell has
        # the option (the GNOME Shell of Debian testing no longer has it).
        help_text = subprocess.run(["gnome-shell", "--help"], capture_output=True, text=True,
                                   env=self.base_env(), timeout=DEFAULT_TIMEOUT).stdout
        sm_disable = ["--sm-disable"] if "--sm-disable" in help_text else []
        with open(self.log_path, "wb") as log:
            self._shell = self._programs.start(
                ["gnome-shell", "--headless", "--wayland", *sm_disable,
                 f"--wayland-display={self.wayland_display}",
                 "--virtual-monitor", f"{self.width}x{self.height}"],
                self.base_env(), log)
        self._at_exit(self._stop_shell)
        self._witness("gnome-shell", self._describe)

        def xwayland():
            if self._shell.poll() is not None:
                raise RuntimeError(f"gnome-shell ended ({self._shell.returncode}):\n"
                                   f"{log_tail(self.log_path)}")
            with open(self.log_path, errors="replace") as log:
                found = XWAYLAND_DISPLAY.search(log.read())
            return found and os.path.exists(os.path.join(self.runtime_dir,
                                                          self.wayland_display)) and found
        self.x_display = wait_until(xwayland, "gnome-shell to start Xwayland",
                                    3 * DEFAULT_TIMEOUT).group(1)
        # Where mutter keeps Xwayland's cookie (GNOME 43 asks for it; 48
        # lets the user's own programs in without).
        cookies = glob.glob(os.path.join(self.runtime_dir, ".mutter-Xwaylandauth.*"))
        self.x_authority = cookies[0] if cookies else None

    def _describe(self):
        """The shell's log, and once its screenshots can be had, the monitor."""
        text = f"its log ({self.log_path}):\n{log_tail(self.log_path)}"
        if self._frames is not None:
            path = output_path("gnome", ".png")
            try:
                # A frame comes in tens of milliseconds, or not at all.
                self.screenshot(DEFAULT_TIMEOUT / 6).write_png(path)
                text += f"\nscreenshot: {path}"
            except Exception as error:  # a shell that has gone takes none
                text += f"\nno screenshot: {error}"
        return text

    def _stop_shell(self):
        """The shell alone first, so that it ends its Xwayland and removes
        the X display's lock file and socket; a lock left behind keeps that
        display from the next session whose process holds the same number."""
        if self._shell.poll() is None:
            self._shell.terminate()
            try:
                self._shell.wait(timeout=DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                pass

    # The seat

    def _call(self, name, path, interface, method, args=None, reply=None):
        from gi.repository import Gio, GLib
        try:
            return self._bus.call_sync(name, path, interface, method, args,
                                       GLib.VariantType(reply) if reply else None, 0,
                                       int(DEFAULT_TIMEOUT * 1000), None)
        except GLib.Error as error:
            if not error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                raise
            # A call never answered: what the shell was doing meanwhile.
            raise Timeout(f"timed out after {DEFAULT_TIMEOUT:g} s waiting for {name} to answer "
                          f"{interface}.{method}{testimony()}") from error

    def _connect(self):
        """The session's connection to its session bus."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio
        self._bus = Gio.DBusConnection.new_for_address_sync(
            self.session_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self._at_exit(self._bus.close_sync, None)

    def _owned(self, name):
        from gi.repository import GLib
        done = self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")
        return done.unpack()[0]

    def _start_remote_desktop(self):
        from gi.repository import GLib
        for name in ("org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast"):
            wait_until(lambda: self._owned(name), f"gnome-shell to offer {name}",
                       3 * DEFAULT_TIMEOUT)
        rd = "org.gnome.Mutter.RemoteDesktop"
        self._session = self._call(rd, "/org/gnome/Mutter/RemoteDesktop", rd, "CreateSession",
                                   None, "(o)").unpack()[0]
        session_id = self._call(rd, self._session, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", (f"{rd}.Session", "SessionId")),
                                "(v)").unpack()[0]
        sc = "org.gnome.Mutter.ScreenCast"
        cast = self._call(sc, "/org/gnome/Mutter/ScreenCast", sc, "CreateSession",
                          GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                    GLib.Variant("s", session_id)},)),
                          "(o)").unpack()[0]
        # "": the primary monitor, the one virtual monitor here.
        self._stream = self._call(sc, cast, f"{sc}.Session", "RecordMonitor",
                                  GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant(
                                      "u", CURSOR_HIDDEN)})), "(o)").unpack()[0]
        # The stream's PipeWire node is told once, in a signal, at the start.
        nodes = []
        subscription = self._bus.signal_subscribe(
            sc, f"{sc}.Stream", "PipeWireStreamAdded", self._stream, None, 0,
            lambda *args: nodes.append(args[5].unpack()[0]))
        try:
            self._call(rd, self._session, f"{rd}.Session", "Start")
            self._at_exit(self._stop_remote_desktop)
            context = GLib.MainContext.default()

            def told():
                while context.iteration(False):
                    pass
                return nodes and nodes[0]
            node = wait_until(told, "mutter to give the screen cast a PipeWire node")
        finally:
            self._bus.signal_unsubscribe(subscription)
        self._frames = MonitorStream(os.path.join(self.runtime_dir, "pipewire-0"), node)
        self._at_exit(self._frames.close)
        self._give_the_seat_its_pointer()
        self._give_the_seat_its_keyboard()
        self._leave_overview()

    def _give_the_seat_its_pointer(self):
        """Until the first pointer event the seat has no pointer; the
        events sent while a running program learns that it has one do not
        reach the program (the first click on the first window of a session
        was lost: only its release came, on wl_pointer's enter)."""
        self.move(self.width - 1, self.height - 1)
        wait_until(lambda: self._x_input_device(SEAT_POINTER),
                   "the seat's pointer (Xwayland's xwayland-pointer device)")

    def _give_the_seat_its_keyboard(self):
        """Nor a keyboard until the first key (on GNOME 50 the shell starts
        out of its overview, so no Escape gives it one): a running program's
        wl_seat gains it only as that key comes, and the calculator lost the
        key (a Return on a notice). A Shift tap types nothing."""
        self.keys("Shift_L")
        wait_until(lambda: self._x_input_device(SEAT_KEYBOARD),
                   "the seat's keyboard (Xwayland's xwayland-keyboard device)")

    def _x_input_device(self, prefix):
        """Whether the session's Xwayland lists an input device whose name
        begins with `prefix`."""
        done = subprocess.run([sys.executable, "-c", X_INPUT_DEVICES], env=self.env(),
                              capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        if done.returncode != 0:
            raise RuntimeError(f"no X input devices of {self.x_display}: {done.stderr}")
        return any(name.startswith(prefix) for name in done.stdout.split("\n"))

    def has_keyboard_monitor(self):
        """Whether mutter tells screen readers of the keys itself (GNOME 48;
        GNOME 43 leaves that to the programs' accessibility bridges)."""
        return self._owned("org.freedesktop.a11y.Manager")

    def overview_active(self):
        from gi.repository import GLib
        done = self._call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties",
                          "Get", GLib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")),
                          "(v)")
        return done.unpack()[0]

    def _leave_overview(self):
        """GNOME Shell ends its start-up in its overview, where its search
        entry has the keys; a user leaves it (Escape) before working in a
        window."""
        def started():
            with open(self.log_path, errors="replace") as log:
                return SHELL_STARTED in log.read()
        wait_until(started, "GNOME Shell to complete its start-up", 3 * DEFAULT_TIMEOUT)
        if self.overview_active():
            self.keys("Escape")
            wait_until(lambda: not self.overview_active(), "GNOME Shell to leave its overview")

    def _stop_remote_desktop(self):
        rd = "org.gnome.Mutter.RemoteDesktop"
        try:
            self._call(rd, self._session, f"{rd}.Session", "Stop")
        except Exception:  # the shell has gone: its session with it
            pass

    def _notify(self, method, signature, *args):
        from gi.repository import GLib
        rd = "org.gnome.Mutter.RemoteDesktop"
        self._call(rd, self._session, f"{rd}.Session", method, GLib.Variant(signature, args))

    def key(self, name, pressed):
        self._notify("NotifyKeyboardKeysym", "(ub)", keysym(name), pressed)
        if pressed:
            self.presses.append(name)

    def keys(self, *names):
        """Each key pressed and released in turn; "shift+Tab" holds Shift,
        "+" is the key of that character."""
        for name in names:
            for key, pressed in strokes(name):
                self.key(key, pressed)

    def type(self, text):
        """Each character typed as its key."""
        self.keys(*text)

    def move(self, x, y):
        """The pointer to monitor pixel (x, y)."""
        self._notify("NotifyPointerMotionAbsolute", "(sdd)", self._stream, float(x), float(y))

    def button(self, pressed):
        """The left button pressed (held down) or released where the pointer is."""
        self._notify("NotifyPointerButton", "(ib)", BTN_LEFT, pressed)

    def click(self, x, y):
        self.move(x, y)
        self.button(True)
        self.button(False)

    def round_trip(self):
        """Returns once mutter has answered a wl_display.sync of a new client
        of its own, through the event loop that hands the seat's input on
        to the programs: the input sent before (mutter's input thread takes
        each call within microseconds) has gone out to them."""
        round_trip_at(os.path.join(self.runtime_dir, self.wayland_display))

    # The screen

    def screenshot(self, timeout=DEFAULT_TIMEOUT):
        """The monitor as the shell paints it next, the pointer left out."""
        return Image(self._frames.frame(timeout))

    def windows_bounds(self, empty):
        """The Geometry of what the monitor shows now that differs from the
        shot `empty` where `empty` shows the plain desktop (PLAIN_DESKTOP;
        the shell's top bar and its clock left out), or None where nothing
        does."""
        from PIL import ImageChops
        from PIL import Image as Picture
        plain = Picture.new("RGB", (empty.width, empty.height), BACKGROUND)
        desktop = ImageChops.difference(empty.picture, plain).convert("L").point(
            lambda v: 255 if v == 0 else 0)
        changed = ImageChops.difference(self.screenshot().picture, empty.picture)
        changed = changed.convert("L").point(lambda v: 255 if v else 0)
        bounds = ImageChops.multiply(changed, desktop).getbbox()
        if bounds is None:
            return None
        left, top, right, bottom = bounds
        return Geometry(left, top, right - left, bottom - top)

    def wait_for_empty_desktop(self, empty, timeout=DEFAULT_TIMEOUT):
        """Once the monitor shows the desktop as on the shot `empty`, with
        no window on it: the window of a program that has just ended stays
        on the monitor a little after it, until mutter has seen the program
        go and painted again (an ended calculator's, 48 to 98 ms on GNOME 43
        and 10 to 32 ms on 48, 20 runs each). The frames come in the order
        mutter paints them, so once one shows the desktop empty the window
        has gone: it was seen again in none of those 40 runs within a
        second after."""
        wait_until(lambda: self.windows_bounds(empty) is None,
                   "the windows of the programs that ended to leave the monitor", timeout,
                   interval=0.05)

    def new_window(self, empty, size, what, timeout=DEFAULT_TIMEOUT):
        """The Geometry of a window of `size` (width, height) that is on the
        monitor and not on the shot `empty`, once there is one: the bounds
        of all that differs from `empty` on the desktop (windows_bounds).
        The monitor is to show `empty` when the window's program starts
        (wait_for_empty_desktop): a window that is leaving it is of the same
        size as the new one when it is another run of the same program, and
        was taken for it (on GNOME 48 the replay tool's window, which has a
        title bar, left its client area 19 pixels below where the
        calculator's came, and the clicks on the calculator fell 19 pixels
        low: a click on "÷" landed below it, and was lost)."""
        def found():
            box = self.windows_bounds(empty)
            return box if box is not None and (box.width, box.height) == size else None
        return wait_until(found, what, timeout, interval=0.1)
