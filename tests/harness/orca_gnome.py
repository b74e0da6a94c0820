"""The real Orca on a headless GNOME Shell on Wayland (gnome_session.py),
the screen reader's setting on in dconf as GNOME's settings make it
(orca_wayland.py says how Orca runs there)."""

from harness import orca_wayland
from harness.gnome_session import GnomeSession
from harness.gnome_session import missing_tools as missing_session_tools

SCREEN_READER_ON = ("org.gnome.desktop.a11y.applications", "screen-reader-enabled", "true")


def missing_tools():
    return orca_wayland.missing_tools(missing_session_tools())


class OrcaOnGnome(orca_wayland.OrcaOnWayland):
    """Orca on a GNOME session of its own, with `settings` (schema, key,
    value) in dconf beside the screen reader's."""

    def __init__(self, locale, settings=()):
        super().__init__(locale, GnomeSession(settings=(SCREEN_READER_ON,) + tuple(settings)))

    @property
    def gnome(self):
        return self.session
