"""A private D-Bus session bus for the programs of one test."""

import importlib
import os

from harness.processes import start_reporting, stop_process

# The private session bus's configuration: no activatable services, so that
# nothing outlives the bus.
SESSION_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session-bus.conf")


class SessionBus:
    """A private D-Bus session bus (dbus-daemon) for the programs of one test.
    Without a session bus in their environment, libdbus would start one
    through the X server (dbus-launch --autolaunch, with dbus-x11 installed):
    a window on the test's display, and a daemon that outlives the test.
    `config`: the bus's configuration file; None for the machine's session
    configuration, with its activatable services.
    Not dbus-run-session: it lends a bus to one command for that command's
    life. Not python3-dbusmock's bus: its daemon forks away and outlives a
    test that is killed."""

    def __init__(self, config=SESSION_BUS_CONFIG, env=None):
        """`env`: the bus's environment, which the services it starts
        inherit; None for this process's."""
        self.config = config
        self.env = env
        self.address = None
        self._process = None

    def __enter__(self):
        config = "--session" if self.config is None else f"--config-file={self.config}"
        self._process, self.address = start_reporting(
            lambda fd: ["dbus-daemon", config, "--nofork", "--nopidfile",
                        f"--print-address={fd}"],
            "dbus-daemon", "address", env=self.env)
        return self

    def __exit__(self, *exc):
        if self._process is not None:
            stop_process(self._process)
            self._process = None
        return False


def missing_gio():
    """[] where python3-gi's Gio loads, which the desktop sessions speak
    D-Bus through; else what to install."""
    try:
        import gi
        gi.require_version("Gio", "2.0")
        importlib.import_module("gi.repository.Gio")
    except (ImportError, ValueError):
        return ["python3-gi"]
    return []
