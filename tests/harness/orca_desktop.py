"""A private desktop with the real Orca screen reader on it.

Xvfb, openbox, a session bus and an accessibility bus of our own, and Orca
speaking through a speech-dispatcher of our own whose espeak-ng output goes
to libao's null driver (with no sound card the default outputs hang, and
Orca with them). Everything of the user's lives in a throwaway HOME, and
GSettings keeps its values in memory. What Orca says is read from its debug
log's "SPEECH OUTPUT" lines while it runs (orca_line_buffered.py makes the
log line-buffered).

Orca refuses to start while it sees another Orca of the same user (it
asks pgrep), and its --replace would kill that one. So Orca runs in a
process table of its own (processes.in_own_process_table): it sees neither
the user's own Orca nor another test's nor one in a throwaway system, so it
waits for none and replaces none, and any number of these desktops can run
at once. (An Orca outside sees it through pgrep, but looks only as it starts.)
"""

import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness.a11y_buses import AccessibilityBuses, missing_tools as missing_bus_tools
from harness.processes import NoProcessTable, Programs, in_own_process_table, killed_with_parent
from harness.resources import Resources
from harness.waiting import DEFAULT_TIMEOUT, Timeout, log_tail, wait_until
from harness.x_server import XServer
from harness import x_server

ORCA = "/usr/bin/orca"
SPEECHD_CONFIG = "/etc/speech-dispatcher"
ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
WRAPPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_line_buffered.py")
# The signal on which the wrapper has Orca write where its threads are: one
# that Orca and GLib leave alone (Orca 51 takes SIGUSR1).
STACKS_SIGNAL = signal.SIGRTMIN + 1

# "SPEECH OUTPUT: 'text'", then the voice's settings, which from Orca 51 may
# go on over the next lines.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?(?:\{.*)?\s*$")

# Orca's first start on a fresh system, with the machine busy, took over a
# minute before it greeted the user.
ORCA_START = 180.0
# Utterances and lines of Orca's output that a failure shows.
SPEECH_TAIL = 20
# How long a failure's report waits for Orca's stacks (they come at once).
STACKS_WAIT = 5.0


def missing_tools():
    missing = x_server.missing_tools() + missing_bus_tools()
    for tool in ("openbox", "speech-dispatcher"):
        if shutil.which(tool) is None:
            missing.append(tool)
    for path in (ORCA, ESPEAK_MODULE):
        if not os.path.exists(path):
            missing.append(path)
    return missing + missing_process_table()


def missing_process_table():
    """[] where Orca can have a process table of its own here, else why not."""
    try:
        in_own_process_table(["true"])
    except NoProcessTable as error:
        return [f"a process table of Orca's own ({error})"]
    return []


def orca_interpreter():
    """The Python that Orca's launcher names: the one with pyatspi."""
    with open(ORCA) as launcher:
        first = launcher.readline()
    return first[2:].strip().split()[0] if first.startswith("#!") else "/usr/bin/python3"


@functools.lru_cache(maxsize=None)
def orca_version():
    """Orca's release as a tuple of numbers, (48, 1) for 48.1. Asked in a
    process table of its own, as every Orca a test starts: an Orca of a
    moment in the user's table would pass there for the user's own."""
    command = [ORCA, "--version"]
    try:
        command = in_own_process_table(command)
    except NoProcessTable:
        pass  # then no Orca test runs, and nothing is taken for the user's Orca
    done = subprocess.run(command, capture_output=True, text=True,
                          env={**os.environ, "DISPLAY": ""})
    # "43.1" from Orca 43; "Orca version 48.1, AT-SPI2 version: 2.56.2" from 48.
    found = re.search(r"\d+(?:\.\d+)+", done.stdout)
    if found is None:
        raise RuntimeError(f"no version in {ORCA} --version: {done.stdout!r}")
    return tuple(int(n) for n in found.group(0).split("."))


class OrcaDesktop(Resources):
    """Use as a context manager. `start(args, locale)` runs a program on the
    desktop; `speech()` is what Orca has said so far."""

    def __init__(self, locale):
        super().__init__()
        self.locale = locale
        self.orca = None
        self._orca_output = None
        self.server = self.buses = None
        self.home = None
        self._programs = Programs()
        self.log_path = None

    def _set_up(self):
        self.home = tempfile.mkdtemp(prefix="dentaku-orca-")
        self._at_exit(self._remove_home)
        for sub in ("config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.home, sub), mode=0o700)
        self.server = self._enter(XServer())
        self.buses = self._enter(AccessibilityBuses(self.server.display))
        self._at_exit(self._programs.stop_all)
        self._start_speech_dispatcher()
        self._start("window manager", ["openbox", "--sm-disable"])
        self._start_orca()

    def _remove_home(self):
        if os.environ.get("DENTAKU_KEEP_ORCA_HOME"):
            print(f"Orca's home kept in {self.home}", file=sys.stderr)
        else:
            shutil.rmtree(self.home, ignore_errors=True)

    def env(self):
        env = self.buses.env(self.server.env())
        for name in ("LANGUAGE", "LC_MESSAGES", "LANG", "SPEECHD_ADDRESS",
                     "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "SESSION_MANAGER"):
            env.pop(name, None)
        env.update(HOME=self.home, LC_ALL=self.locale, LANG=self.locale,
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"),
                   GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1",
                   SPEECHD_ADDRESS="unix_socket:" + self._speechd_socket())
        return env

    def start(self, args, log, **extra):
        """Starts a program on the desktop, with `extra` in its environment;
        a failed wait shows its output."""
        process = self._programs.start(args, {**self.env(), **extra}, log)
        name = os.path.basename(args[0])

        def describe():
            state = "running" if process.poll() is None else f"ended with {process.returncode}"
            return f"{state} as {process.pid}; its output:\n{log_tail(log)}"
        self._witness(f"{name} on Orca's desktop", describe)
        return process

    def stop(self, process):
        self._programs.stop(process)

    def wait_for_window(self, name, timeout=DEFAULT_TIMEOUT):
        """The id of the one visible window called `name` (the window
        manager has framed it, so it is not a child of the root)."""
        def found():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                   f"^{re.escape(name)}$"], env=self.env(),
                                  capture_output=True, text=True)
            return done.stdout.split()
        windows = wait_until(found, f'a window called "{name}"', timeout)
        if len(windows) != 1:
            raise AssertionError(f'{len(windows)} windows called "{name}"')
        return int(windows[0])

    # What Orca says

    def speech(self):
        """Every utterance in Orca's log so far, in order."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return [m.group(1) for m in map(SPEECH.search, log) if m]

    def wait_for_speech(self, start, condition, what, timeout=DEFAULT_TIMEOUT):
        """Waits until the utterances after the first `start` satisfy
        `condition`; returns them."""
        def said():
            spoken = self.speech()[start:]
            return spoken if condition(spoken) else None
        try:
            return wait_until(said, what, timeout, interval=0.1)
        except Timeout as error:
            raise Timeout(f"{error}; Orca said {self.speech()[start:]}") from None

    def quiet(self, settle=1.0, timeout=DEFAULT_TIMEOUT):
        """Waits until Orca has written nothing to its debug log, where it
        notes every event and key it handles and not only what it says, for
        `settle` seconds; returns the number of utterances so far. Orca
        tells no one that it is done: this is the one wait on a time, and a
        busy Orca is seen by its log, not only by its speech."""
        deadline = time.monotonic() + timeout
        size = self._log_size()
        last_change = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self._log_size()
            if now != size:
                size, last_change = now, time.monotonic()
            elif time.monotonic() - last_change >= settle:
                break
        return len(self.speech())

    def _log_size(self):
        try:
            return os.path.getsize(self.log_path)
        except OSError:
            return 0

    # Setting up

    def _speechd_socket(self):
        return os.path.join(self.home, "runtime", "speechd.sock")

    def _start(self, what, args, **kwargs):
        return self._programs.start(args, self.env(), **kwargs)

    def describe(self):
        state = "not started" if self.orca is None else (
            f"ended with {self.orca.returncode}" if self.orca.poll() is not None
            else f"running as {self.orca.pid}")
        said = self.speech()[-SPEECH_TAIL:] if self.log_path else []
        stacks = self._stacks() if self.orca is not None and self.orca.poll() is None else ""
        return (f"Orca {state}; its last words: {said}\n"
                f"the end of its debug log:\n{log_tail(self.log_path, SPEECH_TAIL)}\n"
                f"its output:\n{log_tail(self._orca_output, SPEECH_TAIL)}{stacks}")

    def _stacks(self):
        """Where Orca's threads are, as it writes them on STACKS_SIGNAL (an
        Orca that never greeted: waiting on what?). Orca is the child of
        the unshare that gives it its process table."""
        try:
            with open(f"/proc/{self.orca.pid}/task/{self.orca.pid}/children") as children:
                pids = [int(pid) for pid in children.read().split()]
        except OSError as error:
            return f"\nno stacks: {error}"
        if len(pids) != 1:
            return f"\nno stacks: {len(pids)} children of {self.orca.pid}"
        before = os.path.getsize(self._orca_output)
        os.kill(pids[0], STACKS_SIGNAL)

        # Polled here, not with wait_until: a failed wait would ask this
        # witness again. They are written at once in the signal's handler,
        # whatever Orca is doing.
        deadline = time.monotonic() + STACKS_WAIT
        while time.monotonic() < deadline:
            with open(self._orca_output, "rb") as output:
                output.seek(before)
                text = output.read().decode(errors="replace")
            if "(most recent call first)" in text:
                return f"\nits threads:\n{text.rstrip()}"
            time.sleep(0.05)
        return f"\nno stacks written in {STACKS_WAIT:g} s"

    def _start_speech_dispatcher(self):
        # Debian's configuration with its modules, the sound sent nowhere.
        config = os.path.join(self.home, "config", "speech-dispatcher")
        shutil.copytree(SPEECHD_CONFIG, config)
        with open(os.path.join(config, "speechd.conf"), "a") as out:
            out.write('\nAudioOutputMethod "libao"\n'
                      'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                      'DefaultModule espeak-ng\n'
                      f'LogDir "{os.path.join(self.home, "cache")}"\n')
        with open(os.path.join(self.home, ".libao"), "w") as out:
            out.write("default_driver=null\n")
        self._start("speech-dispatcher",
                    ["speech-dispatcher", "--run-single", "--timeout", "0",
                     "--config-dir", config, "--communication-method", "unix_socket",
                     "--socket-path", self._speechd_socket()])
        wait_until(lambda: os.path.exists(self._speechd_socket()),
                   "speech-dispatcher's socket")

    def _start_orca(self):
        self.log_path = os.path.join(self.home, "orca-debug.out")
        open(self.log_path, "w").close()
        self._orca_output = os.path.join(self.home, "orca-output.txt")
        command = in_own_process_table([orca_interpreter(), WRAPPER, self.log_path,
                                        str(int(STACKS_SIGNAL))])
        with open(self._orca_output, "wb") as output:
            self.orca = self._start("Orca", command, log=output, preexec_fn=killed_with_parent)
        self._witness("Orca", self.describe)

        # Orca greets the user once it listens to the desktop.
        def greeted():
            if self.orca.poll() is not None:
                raise RuntimeError(f"Orca ended ({self.orca.returncode}) before it spoke:\n"
                                   f"{log_tail(self._orca_output)}")
            return self.speech()
        wait_until(greeted, "Orca to start", ORCA_START, interval=0.1)
