"""The calculator read over AT-SPI, as a screen reader reads it.

`connect(buses)` joins the private accessibility bus of a11y_buses.py and
loads Debian's python3-gi with gir1.2-atspi-2.0; the helpers below then
find the calculator's application, its frame, its display and its boxes.
"""

import os

from x11session import DEFAULT_TIMEOUT, time, wait_until

# Set by connect(): the Atspi module and GLib.
Atspi = None
GLib = None


def connect(buses):
    """Joins the buses' accessibility bus; returns (Atspi, GLib)."""
    global Atspi, GLib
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


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def application_of(pid):
    """The application on the bus that process `pid` is, or None."""
    for app in children(Atspi.get_desktop(0)):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def frame_of(application, name="Form1"):
    for window in children(application):
        if window.get_name() == name and window.get_role() == Atspi.Role.FRAME:
            return window
    return None


def alerts_of(application):
    """The application's open boxes, read afresh: a window that came and
    went may linger in the cache."""
    application.clear_cache()
    return [w for w in children(application)
            if w is not None and w.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG)]


def text_of(node):
    return Atspi.Text.get_text(node, 0, -1)
