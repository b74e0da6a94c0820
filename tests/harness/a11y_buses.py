"""A private session bus and accessibility bus, as a desktop has them.

Qt finds the accessibility bus by asking org.a11y.Bus.GetAddress on the
session bus. Here a dbus-daemon of our own is the session bus, with no
service activation of the machine's, and at-spi-bus-launcher answers
GetAddress on it: it starts the accessibility bus (a second dbus-daemon),
where the AT-SPI registry is started on demand. Everything runs in one
process group of its own, and the whole group is stopped on exit.

Only the Python standard library and Debian's dbus and at-spi2-core.
"""

import os
import shutil
import subprocess
import time

from harness.processes import end_with_parent, stop_process
from harness.resources import Resources
from harness.session_bus import SessionBus
from harness.waiting import DEFAULT_TIMEOUT, Timeout

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"

def missing_tools():
    tools = [tool for tool in ("dbus-daemon",) if shutil.which(tool) is None]
    return tools + [tool for tool in (BUS_LAUNCHER, REGISTRY) if not os.access(tool, os.X_OK)]


class AccessibilityBuses(Resources):
    """Use as a context manager; `env()` gives a client what it needs."""

    def __init__(self, display):
        super().__init__()
        self.display = display
        self.session_address = None
        self._directory = None
        self._launcher = None

    def _set_up(self):
        self._directory = self._folder("dentaku-a11y-")
        self.session_address = self._enter(SessionBus()).address
        # The launcher's group holds the accessibility bus and the registry
        # that bus started; the session bus has its own group.
        self._launcher = subprocess.Popen(
            [BUS_LAUNCHER, "--launch-immediately"], env=self._env_for_launcher(),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=end_with_parent)
        self._at_exit(stop_process, self._launcher)
        self._wait_for_accessibility_bus()

    def env(self, base):
        """`base` with the private session bus, and Qt told to expose its
        accessibility tree with no screen reader running."""
        env = dict(base)
        for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(DBUS_SESSION_BUS_ADDRESS=self.session_address,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return env

    def _env_for_launcher(self):
        env = self.env(os.environ)
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self._directory)
        return env

    def _wait_for_accessibility_bus(self):
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            done = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=self.env(os.environ), capture_output=True, timeout=DEFAULT_TIMEOUT)
            if done.returncode == 0 and b"unix:" in done.stdout:
                return
            if self._launcher.poll() is not None:
                raise RuntimeError("at-spi-bus-launcher ended")
            if time.monotonic() > deadline:
                raise Timeout("the accessibility bus did not come up")
            time.sleep(0.05)
