"""A private X server for driving the real calculator window.

Starts Xvfb on a free display number of its own, with a private
D-Bus session bus beside it, runs programs on it, finds their windows, sends
real input through XTEST (xdotool), reads the clipboard (xclip) and captures
window contents (xwd). Every wait is bounded: a condition is polled until it
holds or its time runs out.

Only the Python standard library, Debian's X tools and dbus-daemon are used.
"""

import contextlib
import ctypes
import os
import random
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

TOOLS = ("Xvfb", "xdotool", "xclip", "xwininfo", "xwd", "xlogo", "xprop", "dbus-daemon")

# The private session bus's configuration: no activatable services, so that
# nothing outlives the bus.
SESSION_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                  "session-bus.conf")

# Generous: the machines that run the tests are shared and may be slow.
DEFAULT_TIMEOUT = 15.0


class Timeout(AssertionError):
    pass


def wait_until(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls `condition` until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _end_with_parent():
    """In a child before exec: the child gets SIGTERM when its parent ends,
    however it ends (killed by a test runner's time limit too)."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal.SIGTERM)


class Resources:
    """A context manager for what a test sets up: what _set_up() makes is
    undone at the end, or as soon as _set_up() fails, the last made first."""

    def __init__(self):
        self._undo = contextlib.ExitStack()

    def __enter__(self):
        try:
            self._set_up()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self._undo.close()
        return False

    def _set_up(self):
        raise NotImplementedError

    def _folder(self, prefix):
        """A new folder of this user's alone, removed at the end."""
        folder = tempfile.mkdtemp(prefix=prefix)
        self._undo.callback(shutil.rmtree, folder, ignore_errors=True)
        return folder

    def _enter(self, context):
        """`context` entered, and left at the end."""
        return self._undo.enter_context(context)

    def _at_exit(self, function, *args):
        self._undo.callback(function, *args)


def start_reporting(command, what, report, ended=RuntimeError, **options):
    """Starts a daemon that writes one line (its address, its display number)
    to a descriptor it is told of, and returns (process, that line).
    `command(fd)` is its command line with that descriptor in it. A daemon
    that ends first raises `ended`, one that stays silent Timeout; either is
    stopped."""
    read_end, write_end = os.pipe()
    process = None
    try:
        process = subprocess.Popen(
            command(write_end), pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            **options)
        os.close(write_end)
        write_end = None
        line = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise Timeout(f"{what} did not report its {report}")
            chunk = os.read(read_end, 4096)
            if not chunk:
                raise ended(f"{what} ended before it reported its {report}")
            line += chunk
        return process, line.decode().strip()
    except BaseException:
        if process is not None:
            stop_process(process)
        raise
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)


class SessionBus:
    """A private D-Bus session bus (dbus-daemon) for the programs of one test.
    Without a session bus in their environment, libdbus would start one
    through the X server (dbus-launch --autolaunch, with dbus-x11 installed):
    a window on the test's display, and a daemon that outlives the test.
    `config`: the bus's configuration file; None for the machine's session
    configuration, with its activatable services."""

    def __init__(self, config=SESSION_BUS_CONFIG):
        self.config = config
        self.address = None
        self._process = None

    def __enter__(self):
        config = "--session" if self.config is None else f"--config-file={self.config}"
        self._process, self.address = start_reporting(
            lambda fd: ["dbus-daemon", config, "--nofork", "--nopidfile",
                        f"--print-address={fd}"],
            "dbus-daemon", "address", preexec_fn=_end_with_parent)
        return self

    def __exit__(self, *exc):
        if self._process is not None:
            stop_process(self._process)
            self._process = None
        return False


class Programs:
    """The programs started for one test, each in a process group of its
    own; stop_all() ends them, the last started first."""

    def __init__(self):
        self._processes = []

    def start(self, args, env, log=subprocess.DEVNULL, **options):
        """Starts `args` with its output and errors to `log`."""
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True, **options)
        self._processes.append(process)
        return process

    def stop(self, process):
        stop_process(process)
        if process in self._processes:
            self._processes.remove(process)

    def stop_all(self):
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()


# The display numbers a private Xvfb picks from, and how many it tries.
DISPLAYS = (100, 30000)
ATTEMPTS = 10


class XvfbEnded(RuntimeError):
    """Xvfb ended before it was ready: its display number is taken."""


class XServer(Resources):
    """Xvfb with one 24-bit screen at 96 pixels per inch, and no window
    manager: a top-level window's client area sits at the window's origin.
    Its clients share a private session bus."""

    def __init__(self, width=1024, height=768, dpi=96):
        super().__init__()
        self.width, self.height = width, height
        self.dpi = dpi  # None: Xvfb's own
        self._programs = Programs()
        self._runtime_dir = None
        self._bus = None
        self.display = None

    def _set_up(self):
        self._runtime_dir = self._folder("dentaku-xdg-")
        self._bus = self._enter(SessionBus())
        # A display number of our own choosing, at random and far from the
        # low ones: an Xvfb that takes the number another is just giving up
        # can lose its socket to the other's clean-up. A number in use makes
        # Xvfb end at once; then another is tried.
        for attempt in range(ATTEMPTS):
            try:
                number = self._start_xvfb(random.randrange(*DISPLAYS))
                break
            except XvfbEnded:
                if attempt == ATTEMPTS - 1:
                    raise
        self.display = ":" + number
        # Its programs end before it.
        self._at_exit(self._programs.stop_all)

    def _start_xvfb(self, display):
        """Starts Xvfb on `display` and returns the number it reports once
        it is ready; XvfbEnded when it ends first (the number is taken)."""
        # -noreset: an X server resets when its last client leaves, and the
        # reset drops every client it has accepted but not yet set up. The
        # tests' polling clients (xwininfo, xprop) leave all the time; a
        # program connecting just then would get "could not connect to display".
        process, number = start_reporting(
            lambda fd: ["Xvfb", f":{display}", "-displayfd", str(fd), "-screen", "0",
                        f"{self.width}x{self.height}x24",
                        *(["-dpi", str(self.dpi)] if self.dpi is not None else []),
                        "-nolisten", "tcp", "-noreset"],
            f"Xvfb on :{display}", "display number", ended=XvfbEnded)
        self._at_exit(stop_process, process)
        return number

    def display_env(self):
        """This process's environment with only this display and its session
        bus put in, and no other display to reach."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY")}
        env.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self._bus.address)
        return env

    def env(self):
        """The environment for a client: this display and its session bus, Qt
        on X11 with no inherited Qt settings, and a UTF-8 locale with "." as
        the decimal separator."""
        env = {k: v for k, v in self.display_env().items() if not k.startswith("QT_")}
        env.update(QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=self._runtime_dir)
        return env

    def run(self, *args, input=None, timeout=DEFAULT_TIMEOUT):
        """Runs an X client to its end and returns its standard output."""
        done = subprocess.run(args, env=self.env(), input=input, capture_output=True,
                              timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): "
                               f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout

    def start(self, args, log):
        """Starts a program on this display; it is stopped with the server."""
        return self._programs.start(args, self.env(), log)

    # Windows

    def top_level_windows(self):
        """(id, name) of the root window's children, names as xwininfo
        reads them (the UTF-8 _NET_WM_NAME first)."""
        out = self.run("xwininfo", "-root", "-children").decode(errors="replace")
        windows = []
        for line in out.splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            window_id, _, rest = line.partition(" ")
            if rest.startswith('"'):
                name = rest[1:rest.index('":', 1)] if '":' in rest else rest[1:]
            else:
                name = None
            windows.append((int(window_id, 16), name))
        return windows

    def windows_of(self, pid):
        """Ids of the top-level windows that the process `pid` made, by their
        _NET_WM_PID: Qt sets it on each of its windows."""
        return [window_id for window_id, _ in self.top_level_windows()
                if self.window_pid(window_id) == pid]

    def window_pid(self, window_id):
        try:
            out = self.run("xprop", "-id", str(window_id), "_NET_WM_PID").decode()
        except RuntimeError:
            return None  # gone meanwhile
        _, sep, value = out.partition(" = ")
        return int(value) if sep and value.strip().isdigit() else None

    def geometry(self, window_id):
        """The window's Geometry, or None once it is gone or not viewable."""
        try:
            out = self.run("xwininfo", "-id", str(window_id)).decode(errors="replace")
        except RuntimeError:
            return None
        fields = {}
        for line in out.splitlines():
            key, sep, value = line.strip().partition(":")
            if sep:
                fields[key.strip()] = value.strip()
        if fields.get("Map State") != "IsViewable":
            return None
        return Geometry(int(fields["Absolute upper-left X"]),
                        int(fields["Absolute upper-left Y"]),
                        int(fields["Width"]), int(fields["Height"]))

    def visible_windows(self, name):
        """[(id, Geometry)] of the viewable top-level windows called `name`."""
        found = []
        for window_id, window_name in self.top_level_windows():
            if window_name == name:
                geometry = self.geometry(window_id)
                if geometry is not None:
                    found.append((window_id, geometry))
        return found

    def wait_for_window(self, name, timeout=DEFAULT_TIMEOUT):
        windows = wait_until(lambda: self.visible_windows(name),
                             f'a window called "{name}"', timeout)
        if len(windows) != 1:
            raise AssertionError(f'{len(windows)} windows called "{name}"')
        return windows[0]

    def wait_for_no_window(self, name, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: not self.visible_windows(name),
                   f'the window "{name}" to close', timeout)

    def capture(self, window_id):
        return Image.from_xwd(self.run("xwd", "-silent", "-id", str(window_id)))

    # Input through XTEST, as a user's

    def click(self, x, y):
        # The server handles the motion before the button: no need to wait
        # for it (and mousemove --sync would wait forever for a pointer that
        # is already there).
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.run("xdotool", "key", "--clearmodifiers", *names)

    def type(self, text):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "20", text)

    # The clipboard

    def set_clipboard(self, text):
        # xclip stays behind to serve the selection until another client
        # takes it; it ends with the server at the latest.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env(),
                       input=text.encode(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DEFAULT_TIMEOUT, check=True)

    def clipboard(self):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env(),
                              capture_output=True, timeout=DEFAULT_TIMEOUT)
        return done.stdout.decode() if done.returncode == 0 else None


def stop_process(process, grace=5.0):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait(timeout=grace)


class Geometry:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __eq__(self, other):
        return (self.x, self.y, self.width, self.height) == \
               (other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


class Image:
    """An RGB picture: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, rows):
        self.width, self.height, self._rows = width, height, rows

    @classmethod
    def from_xwd(cls, data):
        # The XWD header: 25 big-endian 32-bit fields, the window name, then
        # the colour map entries (12 bytes each) and the pixels.
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, depth, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        # 24 bits a pixel where the capture spans windows of another visual
        # (xwd -root over a box with an alpha channel).
        if pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth != 24 or \
                masks != (0xFF0000, 0x00FF00, 0x0000FF):
            raise ValueError("expected a 24-bit TrueColor capture in 24- or 32-bit pixels")
        pixels = data[header_size + 12 * colours:]
        step = bits_per_pixel // 8
        order, endian = ("<", "little") if byte_order == 0 else (">", "big")
        rows = []
        for y in range(height):
            if step == 4:
                values = struct.unpack_from(f"{order}{width}I", pixels, y * bytes_per_line)
            else:
                line = pixels[y * bytes_per_line:y * bytes_per_line + 3 * width]
                values = [int.from_bytes(line[i:i + 3], endian) for i in range(0, 3 * width, 3)]
            rows.append([((p >> 16) & 255, (p >> 8) & 255, p & 255) for p in values])
        return cls(width, height, rows)

    def crop(self, geometry):
        """The part of the picture at `geometry` (a Geometry)."""
        g = geometry
        return Image(g.width, g.height,
                     [row[g.x:g.x + g.width] for row in self._rows[g.y:g.y + g.height]])

    def __eq__(self, other):
        return isinstance(other, Image) and self._rows == other._rows

    def pixel(self, x, y):
        return self._rows[y][x]

    def lightness(self, x, y):
        r, g, b = self._rows[y][x]
        return (r + g + b) / 3

    def write_png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self._rows)

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height,
                                                 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))
