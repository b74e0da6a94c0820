"""The real Orca on a headless GNOME Shell on Wayland (gnome_session.py), as
a GNOME user with the screen reader on has it: the screen reader's setting
on in dconf, Orca told of the keys by mutter (its keyboard monitor), on the
session's Xwayland display, which Orca 48 will not start without. It speaks
into a speech-dispatcher of our own, as on orca_desktop.py's X11 desktop,
and its debug log says what it said and which keys it was told of.
"""

import os
import re

from harness.gnome_session import GnomeSession
from harness.gnome_session import missing_tools as missing_session_tools
from harness.orca_desktop import ESPEAK_MODULE, ORCA, OrcaDesktop

# Orca's note of each key event it is given, press or release.
KEY_EVENT = re.compile(r"^vvvvv PROCESS (?:ATSPI_)?KEY_(PRESSED|RELEASED)_EVENT: '([^']*)'")

SCREEN_READER_ON = ("org.gnome.desktop.a11y.applications", "screen-reader-enabled", "true")


def missing_tools():
    missing = missing_session_tools()
    for path in (ORCA, ESPEAK_MODULE, "/usr/bin/speech-dispatcher"):
        if not os.path.exists(path):
            missing.append(path)
    return missing


class OrcaOnGnome(OrcaDesktop):
    """OrcaDesktop's Orca and speech, on a GNOME session `gnome` instead of
    a private X server."""

    def __init__(self, locale, settings=()):
        super().__init__(locale)
        self.settings = (SCREEN_READER_ON,) + tuple(settings)
        self.gnome = None

    def _set_up(self):
        self.home = self._folder("dentaku-orca-")
        for sub in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.gnome = self._enter(GnomeSession(settings=self.settings))
        self._at_exit(self._programs.stop_all)
        self._start_speech_dispatcher()
        self._start_orca()

    def env(self):
        env = self.gnome.env()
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
