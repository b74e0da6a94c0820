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

    def before_orca(self):
        """What the desktop does as the user turns the screen reader on,
        before it starts Orca."""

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
