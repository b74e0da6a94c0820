"""What the tests' private Wayland compositors have in common: Weston
(weston_session.py) and the nested desktops (desktops.py).

A compositor is a context manager. Everything it makes (folders, X server,
session bus, the compositor, the clients) is undone when it ends, also on
failure, the last made first. Its output, when it is nested in an X server,
is a window there that is captured and clicked.

Only the Python standard library and Debian's X tools are used.
"""

import argparse
import os
import signal
import socket
import struct
import subprocess
import sys
import time

from harness.processes import Programs, end_with_parent, stop_process
from harness.resources import Resources
from harness.waiting import DEFAULT_TIMEOUT, log_tail, output_path, wait_until

# The plain desktop's one colour, behind the windows.
BACKGROUND = (0x20, 0x40, 0x60)


def round_trip_at(path):
    """Returns once the Wayland compositor listening at `path` has answered a
    wl_display.sync of a new client of its own: it has been through its
    event loop since, and what it sent its clients before is on their way.
    OSError when it cannot be reached or hangs up."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(DEFAULT_TIMEOUT)
        client.connect(path)
        # wl_display (object 1) sync (opcode 0), its callback new id 2.
        client.sendall(struct.pack("<IHHI", 1, 0, 12, 2))
        received = b""
        while True:
            while len(received) >= 8:
                sender, opcode, size = struct.unpack_from("<IHH", received)
                if len(received) < size:
                    break
                if sender == 2 and opcode == 0:  # wl_callback.done
                    return
                received = received[size:]
            chunk = client.recv(4096)
            if not chunk:
                raise ConnectionError("it hung up")
            received += chunk


class CompositorGone(AssertionError):
    """The compositor ended, or shows no output window, under a test: the
    message says which, with its status and the last lines of its log."""


def exit_status(returncode):
    """A Popen return code as a person reads it."""
    if returncode is None:
        return "still running"
    if returncode < 0:
        try:
            return f"killed by {signal.Signals(-returncode).name}"
        except ValueError:
            return f"killed by signal {-returncode}"
    return f"ended with status {returncode}"


class Compositor(Resources):
    """Subclasses start it in _set_up(), with _folder(), _enter() and
    _launch(), and say how to find its output window. Their clients see
    WAYLAND_DISPLAY=`socket` and XDG_RUNTIME_DIR=`client_dir`, the session
    bus `bus` and the X server `x` if there is one."""

    name = None
    # Set to a capture of the empty output where the desktop is not of
    # BACKGROUND alone.
    empty_output = None

    def __init__(self, client_drops=("QT_",)):
        """`client_drops`: what the clients do not inherit of this
        environment, names that start so."""
        super().__init__()
        self.client_drops = client_drops
        self.x = None
        self.bus = None
        self.socket = None
        self.client_dir = None
        self.log_path = None
        self._process = None
        self._programs = Programs()

    def _launch(self, args, env, listening, timeout, pass_fds=()):
        """Starts the compositor, logging to log_path, and waits until
        `listening()` says its socket is there; then the keyboard's focus is
        on its output window, wherever the pointer goes. Its clients are
        stopped before it. `pass_fds`: descriptors it inherits."""
        with open(self.log_path, "wb") as log:
            self._process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=subprocess.STDOUT,
                                             start_new_session=True, preexec_fn=end_with_parent,
                                             pass_fds=pass_fds)
        self._at_exit(stop_process, self._process)
        self._at_exit(self._programs.stop_all)
        self._witness(self.name, lambda: f"{self.state()}; its log ({self.log_path}), "
                                         f"the last lines:\n{log_tail(self.log_path)}")

        def ready():
            if self._process.poll() is not None:
                raise RuntimeError(f"{self.name} ended ({self._process.returncode}):\n{self.log()}")
            return listening()

        wait_until(ready, f"{self.name} to listen on its socket", timeout=timeout)
        if self.x is not None:
            window_id, _ = self.output("the keyboard's focus on the output")
            self.x.run("xdotool", "windowfocus", str(window_id))

    @property
    def process(self):
        return self._process

    def state(self):
        """Whether the compositor runs, or how it ended."""
        if self._process is None:
            return "not started"
        status = exit_status(self._process.poll())
        return f"{status} (pid {self._process.pid})"

    def gone(self, what):
        """A CompositorGone for `what` that failed: the compositor's state,
        the last lines of its log, and the whole log kept in the tests'
        output folder (the session's folder goes with it). A compositor that
        is going away is given time to end first, so that its status can be
        told."""
        try:
            self._process.wait(timeout=DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            pass  # it runs on: the message says so
        kept = output_path(f"{self.name}-log", ".txt")
        try:
            with open(kept, "w") as copy:
                copy.write(self.log())
        except OSError as error:
            kept = f"not kept: {error}"
        return CompositorGone(f"{what}: {self.name} {self.state()}; the last lines of its "
                              f"log (all of it in {kept}):\n{log_tail(self.log_path)}")

    def require_running(self, what):
        """Raises CompositorGone for `what` when the compositor has ended."""
        if self._process.poll() is not None:
            raise self.gone(what)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def env(self):
        """The environment of a client: a Wayland session on this compositor
        (with its X server beside it, as Xwayland would be), its session
        bus, no inherited Qt settings, and a UTF-8 locale with "." as the
        decimal separator. No Qt platform is named: Qt chooses."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(self.client_drops)
               and k not in ("WAYLAND_SOCKET", "DISPLAY", "XAUTHORITY")}
        env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.client_dir,
                   XDG_SESSION_TYPE="wayland", LC_ALL="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        if self.x is not None:
            env["DISPLAY"] = self.x.display
        return env

    def start(self, args, log, env=None):
        """Starts a client; it is stopped with the compositor."""
        return self._programs.start(args, env or self.env(), log)

    def round_trip(self):
        """Returns once the compositor has answered a wl_display.sync of a
        new client of its own: it has been through its event loop since,
        and has handled the input that the X server had sent it before this
        call. A compositor that hangs up instead is gone."""
        path = os.path.join(self.client_dir, self.socket)
        try:
            round_trip_at(path)
        except OSError as error:
            raise self.gone(f"a round trip to {path} ({error})") from None

    # The output, as a window of the X server

    def output_window(self):
        """(id, Geometry) of the output's window, or None before it shows."""
        raise NotImplementedError

    def output(self, what):
        """output_window() of a compositor that has shown it. When it is not
        there, CompositorGone names `what` needed it: a compositor that went
        away takes its window with it."""
        window = self.output_window()
        if window is not None:
            return window
        raise self.gone(f"{what}: {self.name}'s output window is not there")

    def capture(self):
        window_id, _ = self.output("a capture of the output")
        return self.x.capture(window_id)

    def click(self, x, y):
        """A click at output pixel (x, y)."""
        _, origin = self.output(f"a click at ({x}, {y}) on the output")
        self.x.click(origin.x + x, origin.y + y)

    def park_pointer(self):
        """The pointer off the output, at the X screen's far corner."""
        self.x.run("xdotool", "mousemove", str(self.x.width - 1), str(self.x.height - 1))

    def window_box(self):
        """The bounds (x, y, width, height) of the topmost-leftmost window on
        the output, in output pixels, or None while there is none: the
        widest run of window pixels on the first row that has one at least
        64 pixels wide, and the column under its left end. The pointer is
        moved off the output first, yet the compositor may still draw its
        cursor where it last was (at twice its size, 32 pixels, on an output
        of scale 2): a run as narrow as that is not a window."""
        self.park_pointer()
        image = self.capture()
        # Against the empty output where there is one: mutter's gradient is
        # dithered anew each frame.
        empty = self.empty_output

        def window_pixel(x, y):
            if empty is not None:
                return max(abs(a - b) for a, b in zip(image.pixel(x, y), empty.pixel(x, y))) > 8
            return image.pixel(x, y) != BACKGROUND

        for top in range(image.height):
            runs, start = [], None
            for x in range(image.width + 1):
                inside = x < image.width and window_pixel(x, top)
                if inside and start is None:
                    start = x
                elif not inside and start is not None:
                    runs.append((x - start, start))
                    start = None
            if runs and max(runs)[0] >= 64:
                width, left = max(runs)
                height = 0
                while top + height < image.height and window_pixel(left, top + height):
                    height += 1
                return left, top, width, height
        return None

    def wait_for_window_box(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        def check():
            box = self.window_box()
            return box if box is not None and predicate(box) else None
        return wait_until(check, what, timeout, interval=0.1)


def main(doc, program, option, choices, default, missing_tools, session_of):
    """The command line of harness.weston_session and harness.desktops: runs
    a command as a client of the compositor `session_of(--option)` and
    returns its status; on failure says so, with the compositor's log."""
    parser = argparse.ArgumentParser(prog=f"python3 -m harness.{program}",
                                     description=doc.split("\n\n")[0])
    parser.add_argument(f"--{option}", choices=choices, default=default)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    choice = getattr(options, option)
    missing = missing_tools(choice)
    if missing:
        print(f"{program}: missing {' '.join(missing)}", file=sys.stderr)
        return 2
    with session_of(choice) as session:
        started = time.monotonic()
        done = subprocess.run(options.command, env=session.env())
        if done.returncode != 0:
            print(f"{program}: {options.command[0]} ended with {done.returncode} after "
                  f"{time.monotonic() - started:.1f} s; {session.name}'s log:\n{session.log()}",
                  file=sys.stderr)
        return done.returncode
