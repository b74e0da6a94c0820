"""The real Orca on a Wayland desktop of the harness's (gnome_session.py's
GNOME Shell, plasma_session.py's kwin), as a user with the screen reader on
has it: Orca told of the keys by the compositor (its keyboard monitor) where
the compositor does that, on the session's Xwayland display, which Orca 48
will not start without. It speaks into a speech-dispatcher of our own, as
on orca_desktop.py's X11 desktop, and its debug log says what it said and
which keys it was told of.
"""

import os
import re

from harness.orca_desktop import ESPEAK_MODULE, ORCA, OrcaDesktop, missing_process_table
from harness.waiting import DEFAULT_TIMEOUT

# Orca's note of each key event it is given, press or release: "...EVENT:
# 'Tab'" up to Orca 48, "...EVENT:'Tab' (23)" from 51.
KEY_EVENT = re.compile(r"^vvvvv PROCESS (?:ATSPI_)?KEY_(PRESSED|RELEASED)_EVENT: ?'([^']*)'")


def missing_tools(missing_session_tools):
    """What Orca on a session needs, with what the session lacks."""
    missing = list(missing_session_tools)
    for path in (ORCA, ESPEAK_MODULE, "/usr/bin/speech-dispatcher"):
        if not os.path.exists(path):
            missing.append(path)
    return missing + missing_process_table()


class OrcaOnWayland(OrcaDesktop):
    """OrcaDesktop's Orca and speech on a Wayland session, entered with it:
    `session` (a GnomeSession, a PlasmaSession) instead of a private X
    server. Its seat is `server` too, for the steps written for X."""

    # What a plain Qt program set beside the calculator is given to take
    # the input method the calculator takes there: nothing where it takes
    # Qt's own choice.
    qt_peer_env = {}

    def __init__(self, locale, session):
        super().__init__(locale)
        self._new_session = session
        self.session = None

    def _set_up(self):
        self.home = self._folder("dentaku-orca-")
        for sub in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.session = self.server = self._enter(self._new_session)
        self._at_exit(self._programs.stop_all)
        self.before_orca()
        self._start_speech_dispatcher()
        self._start_orca()
        self._wait_for_the_answers_to_orca()

    def before_orca(self):
        """What the desktop does as the user turns the screen reader on,
        before it starts Orca."""

    def _wait_for_the_answers_to_orca(self):
        """Returns once every program on the accessibility bus has sent what
        it sends in answer to Orca's listeners: GNOME Shell answers the
        first screen reader's with the states of its widgets, its calendar's
        day "selected" among them, which Orca takes for the focus. Where
        that came after a program's window had come, Orca went from the
        window to the day and back, and announced the window twice. Orca
        registers its listeners before it greets the user, and the registry
        tells each program before it answers Orca; a call to each program
        over the bus is answered after what the bus brought it before, and
        whatever a program sent before that answer reaches Orca before
        anything of a program started later."""
        from gi.repository import Gio, GLib
        session = Gio.DBusConnection.new_for_address_sync(
            self.session.env()["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                        "GetAddress", None, GLib.VariantType("(s)"), 0,
                                        int(DEFAULT_TIMEOUT * 1000), None).unpack()[0]
        finally:
            session.close_sync(None)
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            programs = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                     "org.a11y.atspi.Accessible", "GetChildren", None,
                                     GLib.VariantType("(a(so))"), 0,
                                     int(DEFAULT_TIMEOUT * 1000), None).unpack()[0]
            for name, path in programs:
                try:
                    bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                                  GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")),
                                  GLib.VariantType("(v)"), 0, int(DEFAULT_TIMEOUT * 1000), None)
                except GLib.Error as error:
                    # A program that ended before or while it was asked sends
                    # Orca nothing more.
                    if not any(error.matches(Gio.dbus_error_quark(), code)
                               for code in (Gio.DBusError.SERVICE_UNKNOWN, Gio.DBusError.NO_REPLY)):
                        raise
        finally:
            bus.close_sync(None)

    def env(self):
        env = self.session.env()
        for name in ("LANGUAGE", "LC_MESSAGES", "LANG", "SPEECHD_ADDRESS"):
            env.pop(name, None)
        env.update(LC_ALL=self.locale, LANG=self.locale, NO_AT_BRIDGE="1",
                   SPEECHD_ADDRESS="unix_socket:" + self._speechd_socket())
        return env

    def client_env(self):
        """A program's environment in the session, without what only Orca
        is given."""
        env = self.env()
        for name in ("NO_AT_BRIDGE", "SPEECHD_ADDRESS"):
            env.pop(name, None)
        return env

    def start(self, args, log, **extra):
        """Starts a program in the session, with `extra` in its environment."""
        return self._programs.start(args, {**self.client_env(), **extra}, log)

    def key_events(self):
        """(pressed, key name) of every key event Orca was given so far."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            found = (KEY_EVENT.match(line) for line in log)
            return [(m.group(1) == "PRESSED", m.group(2)) for m in found if m]

    def presses(self, key):
        return sum(1 for pressed, name in self.key_events() if pressed and name == key)
