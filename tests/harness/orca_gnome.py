"""The real Orca on a headless GNOME Shell on Wayland (gnome_session.py),
the screen reader's setting on in dconf as GNOME's settings make it
(orca_wayland.py says how Orca runs there)."""

import re
import sys
import time

from harness import orca_wayland, qt_input_method
from harness.gnome_session import GnomeSession
from harness.gnome_session import missing_tools as missing_session_tools
from harness.orca_desktop import orca_version
from harness.waiting import DEFAULT_TIMEOUT, wait_until

SCREEN_READER_ON = ("org.gnome.desktop.a11y.applications", "screen-reader-enabled", "true")

# Orca's note, once a minute from its start, that it forgot the objects it
# had found dead: Orca 48's own thread for its objects' lists, or Orca 51's
# cache manager, which clears each list on a clock of its own, one or more
# to a line. A clearing with another reason is one on demand, which may come
# before the shell's objects die.
FORGOT_THE_DEAD = re.compile(
    r" - (?:AXObject: Clearing local cache\."
    r"|AXCacheManager: Invalidating caches? (?:\S+, )*AXObject\.known-dead(?:, \S+)*"
    r" Reason: Automatic interval-based clearing\.)$", re.MULTILINE)


def missing_tools():
    return orca_wayland.missing_tools(missing_session_tools())


class OrcaOnGnome(orca_wayland.OrcaOnWayland):
    """Orca on a GNOME session of its own, with `settings` (schema, key,
    value) in dconf beside the screen reader's. `heeds_objects`: the test
    needs Orca to speak of the programs' objects, not only to be told of
    the keys."""

    qt_peer_env = qt_input_method.ON_MUTTER

    def __init__(self, locale, settings=(), heeds_objects=True):
        super().__init__(locale, GnomeSession(settings=(SCREEN_READER_ON,) + tuple(settings)))
        self.heeds_objects = heeds_objects

    def _set_up(self):
        super()._set_up()
        if self.heeds_objects and orca_version() >= (48,):
            self._wait_for_orca_to_forget_the_shells_dead()

    def _wait_for_orca_to_forget_the_shells_dead(self):
        """Orca 48 and 51 keep the objects they found dead by their hash,
        which PyGObject makes the address of the C object, for up to a
        minute; an object met later at the same address is taken for dead
        too, and its events are dropped (Orca 43 keeps no such list: it
        asks the object each time). 20 s after its start GNOME Shell runs
        the deferred work of its hidden overview, which rebuilds the grid
        of programs, some seventy objects gone at once; a calculator object
        that Orca met first in the minute after was taken for dead ("15"
        after "=", the "+" key unsaid: 5 runs of 24 on Debian 13 with other
        sessions busy beside it). The test begins once Orca has forgotten
        them, at its first periodic clearing, a minute after its start."""
        def forgot():
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return FORGOT_THE_DEAD.search(log.read())
        started = time.monotonic()
        wait_until(forgot, "Orca to forget the objects it found dead", 2 * DEFAULT_TIMEOUT)
        print(f"waited {time.monotonic() - started:.0f} s for Orca "
              f"{'.'.join(map(str, orca_version()))} to forget the objects it found dead",
              file=sys.stderr, flush=True)

    @property
    def gnome(self):
        return self.session
