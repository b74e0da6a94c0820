#!/usr/bin/python3
"""An AT-SPI reader of one program's text control, in a process of its own:
one process joins one accessibility bus, and a benchmark that compares two
desktops in one run needs one of these on each. `Listener(env, pid)` starts
the reader in the environment of a client of the desktop (its session bus,
or AT_SPI_BUS_ADDRESS) and talks to it.

The reader (this file run as a program: atspi_listener.py PID) finds the
application of process PID on the accessibility bus and its first text
control, then prints "ready". Every text change of that application is
printed as it is dispatched, stamped first with the clock that
time.monotonic() reads in every process of the machine:

    changed SECONDS insert|delete TEXT-AS-JSON

Commands on standard input, each answered on a line of its own:

    text      ->  text TEXT-AS-JSON     the control's whole text
    focused   ->  focused 1|0           whether the control has the focus
    selected  ->  selected TEXT-AS-JSON the control's selected text
    focus     ->  focus NAME-AS-JSON    the name of the application's focused
                                        control ("" where none has the focus)
    boxes     ->  boxes N               the application's open alerts and dialogs

Only the standard library and Debian's python3-gi with gir1.2-atspi-2.0,
imported by the reader alone.
"""

import contextlib
import json
import os
import queue
import subprocess
import sys
import threading
import time

from harness import atspi_client
from harness.atspi_client import children, descendants, present
from harness.processes import end_with_parent, stop_process
from harness.waiting import DEFAULT_TIMEOUT, Timeout, wait_until

# Set in the reader's process by reader_main().
Atspi = GLib = None


class Listener:
    """The reader on the accessibility bus that `env` leads to, for the
    program `pid`."""

    def __init__(self, env, pid):
        tests = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        env = {**env, "PYTHONPATH": os.pathsep.join(filter(None, (tests, env.get("PYTHONPATH"))))}
        self.process = subprocess.Popen(
            [sys.executable, os.path.abspath(__file__), str(pid)], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
            start_new_session=True, preexec_fn=end_with_parent)
        self.changes = queue.Queue()
        self.answers = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        ready = self._answer("its control found on the accessibility bus")
        if ready != "ready":
            self.close()
            raise RuntimeError(f"the AT-SPI listener said {ready!r}")

    def _read(self):
        for line in self.process.stdout:
            word, _, rest = line.rstrip("\n").partition(" ")
            if word == "changed":
                stamp, kind, text = rest.split(" ", 2)
                self.changes.put((float(stamp), kind, json.loads(text)))
            else:
                self.answers.put(line.rstrip("\n"))
        self.answers.put(None)

    def _answer(self, what):
        try:
            line = self.answers.get(timeout=DEFAULT_TIMEOUT)
        except queue.Empty:
            raise Timeout(f"the AT-SPI listener did not answer: {what}") from None
        if line is None:
            raise RuntimeError(f"the AT-SPI listener ended ({self.process.wait()}): {what}")
        return line

    def ask(self, command):
        """The reader's answer to `command` (text, focused,
        selected, focus or boxes)."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        word, _, value = self._answer(command).partition(" ")
        if word != command:
            raise RuntimeError(f"the AT-SPI listener answered {command!r} with {word} {value}")
        return json.loads(value)

    def forget_changes(self):
        with contextlib.suppress(queue.Empty):
            while True:
                self.changes.get_nowait()

    def insertion_after(self, sent, text):
        """The time the first insertion of `text` after `sent` was heard."""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            try:
                stamp, kind, inserted = self.changes.get(
                    timeout=max(deadline - time.monotonic(), 0))
            except queue.Empty:
                raise Timeout(f"no text-changed event for {text!r} within "
                              f"{DEFAULT_TIMEOUT:.0f} s") from None
            if stamp >= sent and kind == "insert" and text in inserted:
                return stamp

    def close(self):
        with contextlib.suppress(OSError):
            self.process.stdin.close()
        stop_process(self.process)


# The reader

def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Reader:
    def __init__(self, pid):
        self.pid = pid
        self.application = None
        self.control = None

    def find(self):
        """The application and its first text control, or False."""
        for app in children(Atspi.get_desktop(0)):
            try:
                if app.get_process_id() != self.pid:
                    continue
            except GLib.Error:
                continue
            app.clear_cache()
            for node in descendants(app):
                if present(node.get_role) in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
                    self.application, self.control = app, node
                    return True
        return False

    def changed(self, event):
        # The time first: what follows asks the bus and takes time of its own.
        now = time.monotonic()
        kind = event.type.split(":")[2] if event.type.count(":") >= 2 else ""
        try:
            mine = event.source.get_application() == self.application
        except GLib.Error:
            mine = False
        if mine:
            text = event.any_data if isinstance(event.any_data, str) else ""
            say(f"changed {now:.6f} {kind} {json.dumps(text)}")

    def answer(self, command):
        try:
            if command == "text":
                self.control.clear_cache()
                return "text " + json.dumps(Atspi.Text.get_text(self.control, 0, -1))
            if command == "focused":
                states = self.control.get_state_set()
                return f"focused {int(states.contains(Atspi.StateType.FOCUSED))}"
            if command == "selected":
                if not Atspi.Text.get_n_selections(self.control):
                    return 'selected ""'
                part = Atspi.Text.get_selection(self.control, 0)
                return "selected " + json.dumps(
                    Atspi.Text.get_text(self.control, part.start_offset, part.end_offset))
            if command == "focus":
                self.application.clear_cache()
                focused = next((node for node in descendants(self.application)
                                if node.get_state_set().contains(Atspi.StateType.FOCUSED)),
                               None)
                return "focus " + json.dumps(focused.get_name() if focused else "")
            if command == "boxes":
                self.application.clear_cache()
                boxes = [w for w in children(self.application)
                         if present(w.get_role) in (Atspi.Role.ALERT, Atspi.Role.DIALOG)]
                return f"boxes {len(boxes)}"
        except GLib.Error as error:
            return f"error {json.dumps(str(error))}"
        return f"error {json.dumps('no such command: ' + command)}"


def reader_main():
    global Atspi, GLib
    if len(sys.argv) != 2:
        sys.exit("usage: atspi_listener.py PID")
    Atspi, GLib = atspi_client.connect()
    listener = Reader(int(sys.argv[1]))
    try:
        wait_until(listener.find, f"a text control of process {listener.pid} on the bus")
    except Timeout as error:
        say("error " + json.dumps(str(error)))
        return 1
    handler = Atspi.EventListener.new(listener.changed)
    handler.register("object:text-changed")
    loop = GLib.MainLoop()

    def command(fd, condition):
        line = os.read(fd, 4096) if condition & GLib.IOCondition.IN else b""
        if not line:  # the benchmark has gone
            loop.quit()
            return False
        for word in line.decode().split():
            say(listener.answer(word))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
    say("ready")
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(reader_main())
