#!/usr/bin/env python3
"""The harness when what it starts cannot be had: a display number already
in use, every number tried in use, a compositor that ends as it starts, an
Orca that never speaks. Each ends in a message that names what was missing,
and leaves nothing of the harness's running.

Usage: tst_harness.py
"""

import os
import sys
import tempfile
import unittest
from unittest import mock

from harness import desktops, orca_desktop, x_server
from harness.waiting import Timeout
from harness.x_server import XServer, XvfbEnded


def children():
    """This process's children still running (the harness starts all it
    starts as children of the test's own process)."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid() and fields[0] != "Z":
            found.add(int(entry))
    return found


class BadInput(unittest.TestCase):
    def tearDown(self):
        self.assertEqual(children(), set(), "left running")

    def test_a_display_number_in_use(self):
        with XServer() as first:
            taken = int(first.display[1:])
            free = [n for n in range(*x_server.DISPLAYS) if n != taken][:x_server.ATTEMPTS]
            with mock.patch.object(x_server.random, "randrange", side_effect=[taken] + free):
                with XServer() as second:
                    self.assertNotEqual(second.display, first.display)
                    self.assertIn(b"(the root window)", second.run("xwininfo", "-root"))
            with mock.patch.object(x_server.random, "randrange", return_value=taken):
                with self.assertRaisesRegex(XvfbEnded, rf"any of the displays \[{taken}, {taken},"):
                    with XServer():
                        pass

    def test_a_compositor_that_ends_as_it_starts(self):
        class Broken(desktops.NestedDesktop):
            name = "broken"

            def command(self, env):
                return ["sh", "-c", "echo cannot open the output >&2; exit 3"], env

        with self.assertRaisesRegex(RuntimeError, r"broken ended \(3\):\n.*cannot open the output"):
            with Broken():
                pass

    @unittest.skipIf(orca_desktop.missing_tools(), "Orca's desktop is not installed")
    def test_an_orca_that_never_speaks(self):
        with tempfile.NamedTemporaryFile("w", suffix=".py") as fake:
            fake.write("import sys\nprint('no speech here', file=sys.stderr)\nsys.exit(4)\n")
            fake.flush()
            with mock.patch.object(orca_desktop, "WRAPPER", fake.name):
                with self.assertRaisesRegex(RuntimeError,
                                            r"Orca ended \(4\) before it spoke:\n.*no speech here"):
                    with orca_desktop.OrcaDesktop("C.UTF-8"):
                        pass

    @unittest.skipIf(orca_desktop.missing_tools(), "Orca's desktop is not installed")
    def test_an_orca_that_never_greets_shows_where_it_waits(self):
        """An Orca that hangs before it greets the user: the failure says
        where its threads are, as the wrapper has them written."""
        with tempfile.NamedTemporaryFile("w", suffix=".py") as fake:
            fake.write("import faulthandler, select, sys\n"
                       "faulthandler.register(int(sys.argv[2]), all_threads=True)\n"
                       "def waits_for_ever():\n"
                       "    select.select([], [], [])\n"
                       "waits_for_ever()\n")
            fake.flush()
            with mock.patch.object(orca_desktop, "WRAPPER", fake.name), \
                    mock.patch.object(orca_desktop, "ORCA_START", 2.0):
                with self.assertRaisesRegex(Timeout, r"(?s)Orca to start.*its threads:.*"
                                                     r"line 4 in waits_for_ever"):
                    with orca_desktop.OrcaDesktop("C.UTF-8"):
                        pass


if __name__ == "__main__":
    missing = x_server.missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)}", file=sys.stderr)
        sys.exit(77)
    sys.exit(0 if unittest.main(argv=[sys.argv[0], "-v"], exit=False).result.wasSuccessful()
             else 1)
