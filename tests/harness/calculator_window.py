"""The calculator's window on a private X server, worked as a user works it:
clicks on its keys by the form's layout, typing into the display, and the
display read back through the clipboard."""

from harness import form1_layout
from harness.waiting import wait_until


class Calculator:
    """The calculator running on `server`, worked through its window. Only
    what clicks on a control reads the layout."""

    def __init__(self, server, executable, log):
        self.server = server
        self.process = server.start([executable], log)
        self.window_id, self.geometry = server.wait_for_window("Form1")

    def at(self, name):
        left, top, width, height = form1_layout.RECTS[name]
        return self.geometry.x + left + width // 2, self.geometry.y + top + height // 2

    def press(self, *names):
        for name in names:
            self.server.click(*self.at(name))

    def wait_for_box(self):
        """(id, Geometry) of the box the calculator shows over its window: its
        other viewable window, whatever its caption."""

        def boxes():
            return [(window_id, geometry)
                    for window_id in self.server.windows_of(self.process.pid)
                    if window_id != self.window_id
                    and (geometry := self.server.geometry(window_id)) is not None]

        found = wait_until(boxes, "a box over the calculator's window")
        if len(found) != 1:
            raise AssertionError(f"{len(found)} boxes over the calculator's window")
        return found[0]

    def caption(self):
        """The window's name as the X server has it now."""
        return dict(self.server.top_level_windows()).get(self.window_id)

    def wait_for_focus(self):
        """Waits until the X input focus is on the window, as after a box
        closes: keys typed then reach the control that had the focus."""
        wait_until(lambda: self.server.run("xdotool", "getwindowfocus").split() ==
                   [str(self.window_id).encode()], "the input focus on the calculator's window")

    def press_sequence(self, text):
        self.press(*text.split())

    def capture(self):
        return self.server.capture(self.window_id)

    def type_into_display(self, text):
        """Clicks into the display, selects its whole text and types over it."""
        self.server.click(*self.at("display"))
        self.server.keys("ctrl+a")
        self.server.type(text)

    def display(self):
        """The display's text, copied to the clipboard from the display.

        A marker goes to the clipboard first; the copy has happened, and so
        has every input sent before it, once the clipboard holds something
        else. An empty display copies nothing: only a display that holds
        text can be read."""
        marker = "\x01 nothing copied yet \x01"
        self.server.set_clipboard(marker)
        self.server.click(*self.at("display"))
        self.server.keys("ctrl+a", "ctrl+c")

        def copied():
            text = self.server.clipboard()
            return text if text not in (None, marker) else None

        return wait_until(copied, "the display's text on the clipboard")

    def clear(self):
        self.press("AC")
