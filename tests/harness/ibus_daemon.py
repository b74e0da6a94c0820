"""IBus, the input method a Debian desktop runs, for a private X desktop:
its own daemon (`ibus-daemon`, no panel of its own) with one engine chosen,
its bus address kept in a configuration folder of its own, which the
programs given `env()` look in, and its settings in GLib's key file there,
so that nothing of the user's IBus or dconf is read or written.

Only the Python standard library and Debian's ibus.
"""

import os
import shutil
import subprocess
import sys

from harness.processes import Programs
from harness.resources import Resources
from harness.waiting import DEFAULT_TIMEOUT, log_tail, wait_until

# The engine that passes every key on: IBus's own for a US keyboard.
PLAIN_ENGINE = "xkb:us::eng"


def missing_tools():
    return [tool for tool in ("ibus-daemon", "ibus") if shutil.which(tool) is None]


class IBusDaemon(Resources):
    """Use as a context manager. `base` is the desktop's environment (its X
    display and session bus); `settings` are (GSettings path, key, value)
    for the engines, as GLib's key file has them."""

    def __init__(self, base, engine=PLAIN_ENGINE, settings=()):
        super().__init__()
        self.base, self.engine, self.settings = dict(base), engine, tuple(settings)
        self.folder = None
        self._programs = Programs()

    def env(self, base=None):
        """`base` (the desktop's environment by default) with IBus's folders:
        Qt's IBus input method finds the daemon's address there."""
        env = dict(self.base if base is None else base)
        env.update(XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_CACHE_HOME=os.path.join(self.folder, "cache"))
        return env

    def _set_up(self):
        self.folder = self._folder("dentaku-ibus-")
        env = self.env()
        keyfile = os.path.join(self.folder, "config", "glib-2.0", "settings", "keyfile")
        os.makedirs(os.path.dirname(keyfile))
        with open(keyfile, "w") as out:
            for path, key, value in self.settings:
                out.write(f"[{path.strip('/')}]\n{key}={value}\n")
        # Engines written in Python (Anthy's) run on the Python that has
        # Debian's modules, the one the harness runs on.
        env.update(GSETTINGS_BACKEND="keyfile",
                   PATH=os.pathsep.join([os.path.dirname(sys.executable), env.get("PATH", "")]))
        self._env = env
        log_path = os.path.join(self.folder, "ibus-daemon.log")
        self._at_exit(self._programs.stop_all)
        with open(log_path, "wb") as log:
            self.process = self._programs.start(["ibus-daemon", "--panel=disable", "--verbose"],
                                                env, log)
        self._witness("ibus-daemon", lambda: f"its log ({log_path}):\n{log_tail(log_path)}")

        def engine_set():
            if self.process.poll() is not None:
                raise RuntimeError(f"ibus-daemon ended ({self.process.returncode}):\n"
                                   f"{log_tail(log_path)}")
            # `ibus engine NAME` says nothing of whether it took; asking does.
            self._ibus("engine", self.engine)
            return self._ibus("engine") == self.engine
        wait_until(engine_set, f"IBus to take its engine {self.engine}")

    def _ibus(self, *args):
        done = subprocess.run(["ibus", *args], env=self._env, capture_output=True, text=True,
                              timeout=DEFAULT_TIMEOUT)
        return done.stdout.strip()
