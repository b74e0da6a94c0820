#!/usr/bin/env python3
"""The harness's nested Weston as the Wayland tests use it: it takes clicks
from the moment it counts as up, and a Weston that goes away under a test is
named as such, with how it ended and its log, by whatever the test asks of
it next.

Usage: tst_weston_session.py
"""

import signal
import sys
import unittest

from harness import waiting, weston_session
from harness.compositor import CompositorGone
from harness.waiting import wait_until
from harness.weston_session import Weston


class WestonSession(unittest.TestCase):
    def test_clicks_as_soon_as_it_is_up(self):
        # Weston 16 crashed on a click through the curtain of its start-up
        # fade, which outlasts the look of it (see weston_session.CONFIG).
        with Weston("x11") as weston:
            for step in range(20):
                weston.click(weston.width * step // 20, weston.height // 2)
            weston.round_trip()
            weston.require_running("20 clicks as soon as Weston was up")

    def test_a_weston_that_went_away(self):
        with Weston("x11") as weston:
            weston.process.send_signal(signal.SIGKILL)
            weston.process.wait()
            wait_until(lambda: weston.output_window() is None,
                       "Weston's output window to go with it")
            log = weston.log()
            cases = [
                ("a click at (10, 20) on the output: weston's output window is not there",
                 lambda: weston.click(10, 20)),
                ("a capture of the output: weston's output window is not there",
                 weston.capture),
                ("a round trip to ", weston.round_trip),
                ("the next step", lambda: weston.require_running("the next step")),
            ]
            for what, ask in cases:
                with self.subTest(what=what):
                    with self.assertRaises(CompositorGone) as raised:
                        ask()
                    message = str(raised.exception)
                    self.assertTrue(message.startswith(what), message)
                    self.assertRegex(message, r"weston killed by SIGKILL \(pid \d+\); the last "
                                              r"lines of its log \(all of it in [^)]+\):\n")
                    self.assertIn(waiting.log_tail(weston.log_path), message)
                    kept = message.split("(all of it in ", 1)[1].split("):\n", 1)[0]
                    with open(kept) as copy:
                        self.assertEqual(copy.read(), log)
            # A wait that runs out says so too.
            self.assertIn("--- weston ---\nkilled by SIGKILL", waiting.testimony())


if __name__ == "__main__":
    missing = weston_session.missing_tools("x11")
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (scripts/install-deps installs them)")
    unittest.main(verbosity=2)
