"""The calculator read over AT-SPI, as a screen reader reads it.

`connect(buses)` joins the private accessibility bus of a11y_buses.py and
loads Debian's python3-gi with gir1.2-atspi-2.0; the helpers below then
find the calculator's application, its frame, its display and its boxes,
and `AccessibleCalculator` runs the program and reads it.
"""

import os
import subprocess
import sys
import time

from harness.image import Geometry
from harness.processes import stop_process
from harness.waiting import DEFAULT_TIMEOUT, log_tail, wait_until, witness

# Set by connect(): the Atspi module and GLib.
Atspi = None
GLib = None


def connect(buses=None):
    """Joins the buses' accessibility bus (None: the one this process's
    environment names already); returns (Atspi, GLib)."""
    global Atspi, GLib
    if buses is not None:
        os.environ.update(buses.env({}))
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi as atspi, GLib as glib
    Atspi, GLib = atspi, glib
    Atspi.init()
    return Atspi, GLib


def pump(seconds=0.0):
    """Lets Atspi deliver the events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass
    if seconds:
        time.sleep(seconds)
        while context.iteration(False):
            pass


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT):
    def pumped():
        pump()
        return condition()
    return wait_until(pumped, what, timeout)


def present(read, gone=None):
    """`read()`, or `gone` where what it reads has left the bus meanwhile: a
    box that is closing is not there, and asking about it is no error."""
    try:
        return read()
    except GLib.Error:
        return gone


def children(node):
    """The node's children that are still there."""
    found = present(lambda: [node.get_child_at_index(i)
                             for i in range(node.get_child_count())], [])
    return [child for child in found if child is not None]


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def tree(node, depth=0, limit=200):
    """The node and what it holds, a line each: role, name and text."""
    lines = []

    def walk(node, depth):
        if len(lines) >= limit:
            return
        role = present(lambda: node.get_role_name(), "(gone)")
        name = present(lambda: node.get_name(), "")
        text = present(lambda: text_of(node)) if role == "text" else None
        lines.append("  " * depth + f"{role} {name!r}" + (f" text {text!r}" if text is not None
                                                           else ""))
        for child in children(node):
            walk(child, depth + 1)

    walk(node, depth)
    return "\n".join(lines)


def application_of(pid):
    """The Qt application on the bus that process `pid` is, or None. On
    GNOME, Qt's GTK theme brings GTK's accessibility bridge into the
    process too: a second application of that pid, with nothing in it."""
    for app in children(Atspi.get_desktop(0)):
        try:
            if app is not None and app.get_process_id() == pid and app.get_toolkit_name() == "Qt":
                return app
        except GLib.Error:
            continue
    return None


def frame_of(application, name="Form1"):
    for window in children(application):
        if present(window.get_name) == name and present(window.get_role) == Atspi.Role.FRAME:
            return window
    return None


def alerts_of(application):
    """The application's open boxes, read afresh: a window that came and
    went may linger in the cache, and one that is closing is not open."""
    application.clear_cache()
    return [w for w in children(application)
            if present(w.get_role) in (Atspi.Role.ALERT, Atspi.Role.DIALOG)]


def text_of(node):
    return Atspi.Text.get_text(node, 0, -1)


def form1_window(env, timeout=DEFAULT_TIMEOUT):
    """Form1's X window and where its client area is on the screen, framed
    by a window manager or not (xwininfo's absolute position; xdotool's
    would count a frame twice)."""
    def found():
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                              env=env, capture_output=True, text=True)
        return done.stdout.split()
    window = wait_until(found, "the window Form1", timeout)[0]
    info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True,
                          text=True, check=True).stdout
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(window), Geometry(*(int(values[k]) for k in (
        "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")))


class AccessibleCalculator:
    """The calculator on the server, found on the AT-SPI bus."""

    def __init__(self, server, env, executable, log, timeout=DEFAULT_TIMEOUT, locate=form1_window):
        """Starts `executable` on `server` with `env`, its output to `log`;
        `timeout` bounds the waits for its boxes. `locate(env, timeout)`
        finds (window, origin of its client area on the screen) once it is
        up; `server.keys()` closes a box."""
        self.server, self.timeout = server, timeout
        self.process = server.start([executable], log, env)
        self.application = None
        self._log = log
        self._witness = witness("the calculator", self.describe)
        self._witness.__enter__()
        try:
            self.window, self.origin = locate(env, timeout)
            self.application = wait_for(lambda: application_of(self.process.pid),
                                        "the calculator on the AT-SPI bus")
            self._display = None
            self.display_text()
        except BaseException:
            self.close()
            raise

    def display_text(self):
        """The display's text; the display is looked up again where the
        object read before has gone from the bus (a screen reader's first
        look at the window can replace it)."""
        for _ in range(2):
            try:
                if self._display is None:
                    frame = wait_for(lambda: frame_of(self.application), "Form1")
                    self._display = next(n for n in descendants(frame)
                                         if n.get_role() == Atspi.Role.TEXT)
                return text_of(self._display)
            except GLib.Error:
                self.application.clear_cache()
                self._display = None
        return text_of(self._display)

    def describe(self):
        """Its state, its accessibility tree and the last of its output."""
        state = (f"ended with {self.process.returncode}" if self.process.poll() is not None
                 else f"running as {self.process.pid}")
        found = tree(self.application) if self.application is not None else \
            "not found on the AT-SPI bus"
        return f"{state}\n{found}\noutput:\n{log_tail(self._log)}"

    def close(self):
        stop_process(self.process)
        if self._witness is not None:
            self._witness.__exit__(None, None, None)
            self._witness = None

    def box_texts(self):
        """The texts of the box that is open, once one is."""
        box = wait_for(lambda: next(iter(alerts_of(self.application)), None), "a box", self.timeout)
        return [present(n.get_name) for n in descendants(box)]

    def close_box(self):
        """Enter on the open box, once it has the keyboard: a window manager
        gives a new window the keyboard in its own time, after the program
        has shown it, and a key before that goes to the window below, which
        the box blocks."""
        def active():
            return any(present(lambda: box.get_state_set().contains(Atspi.StateType.ACTIVE),
                               False) for box in alerts_of(self.application))
        wait_for(active, "the box to have the keyboard", self.timeout)
        self.server.keys("Return")
        wait_for(lambda: not alerts_of(self.application), "the box to close", self.timeout)


def main():
    """python3 -m harness.atspi_client PID: the accessible tree of process
    PID's application, read on the accessibility bus of this environment's
    session bus (a desktop session's, where a11y_buses is not at hand)."""
    global Atspi, GLib
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi as atspi, GLib as glib
    Atspi, GLib = atspi, glib
    Atspi.init()
    # Every one of the process's: on GNOME the calculator's is there twice,
    # once without children.
    found = [app for app in children(Atspi.get_desktop(0))
             if present(app.get_process_id) == int(sys.argv[1])]
    print("\n".join(tree(app) for app in found) if found else "not on the AT-SPI bus")


if __name__ == "__main__":
    main()
