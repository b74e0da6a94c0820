"""The real Orca on a headless GNOME Shell on Wayland (gnome_session.py),
the screen reader's setting on in dconf as GNOME's settings make it
(orca_wayland.py says how Orca runs there)."""

import functools
import re
import subprocess
import sys
import time

from harness import orca_wayland, qt_input_method
from harness.gnome_session import GnomeSession
from harness.gnome_session import missing_tools as missing_session_tools
from harness.orca_desktop import orca_interpreter, orca_version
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

# Run by Orca's own Python, from Orca's own list of the objects it found
# dead: "yes" where an object made where a dead one was freed is taken for
# dead too, "no" where it is not, "none" where Orca keeps no such list
# (Orca 43 asks an object each time). The freed memory is most often, not
# always, the next object's: tried some times over.
NEW_OBJECT_TAKEN_FOR_DEAD = """
import importlib.util
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
if importlib.util.find_spec("orca.ax_object") is None:
    print("none")
    raise SystemExit
from orca import debug  # Orca 48 imports it before its objects' module
from orca.ax_object import AXObject
taken = False
for _ in range(20):
    dead = Atspi.Accessible()
    AXObject._set_known_dead_status(dead, True)
    del dead
    new = Atspi.Accessible()
    taken = taken or AXObject.object_is_known_dead(new)
    AXObject._set_known_dead_status(new, False)
    del new
print("yes" if taken else "no")
"""


@functools.lru_cache(maxsize=None)
def orca_takes_new_objects_for_dead():
    """Whether this Orca takes an object met at the address of one it
    found dead for dead too (NEW_OBJECT_TAKEN_FOR_DEAD)."""
    done = subprocess.run([orca_interpreter(), "-c", NEW_OBJECT_TAKEN_FOR_DEAD],
                          capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    answer = done.stdout.strip()
    if done.returncode != 0 or answer not in ("yes", "no", "none"):
        raise RuntimeError(f"Orca's list of the objects it found dead could not be asked "
                           f"({done.returncode}): {done.stdout}{done.stderr}")
    return answer == "yes"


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
        if self.heeds_objects and orca_takes_new_objects_for_dead():
            self._wait_for_orca_to_forget_the_shells_dead()

    def _wait_for_orca_to_forget_the_shells_dead(self):
        """Orca 48 and 51 keep the objects they found dead by their hash,
        which PyGObject makes the address of the C object, for up to a
        minute; an object met later at the same address is taken for dead
        too, and its events are dropped (orca_takes_new_objects_for_dead
        asks Orca's own list; Orca 43 keeps none). 20 s after its start
        GNOME Shell runs the deferred work of its hidden overview, which
        rebuilds the grid of programs, some seventy objects gone at once; a
        calculator object that Orca met first in the minute after was taken
        for dead ("15" after "=", the "+" key unsaid: 5 runs of 24 on Debian
        13 with other sessions busy beside it). The test begins once Orca
        has forgotten them, at its first periodic clearing, a minute after
        its start."""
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
