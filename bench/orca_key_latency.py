#!/usr/bin/python3
"""The time from a key press to the display's change, with the real Orca
listening for keys: Orca idle, and Orca busy speaking (its "where am I" key,
which reads the focused display aloud, pressed just before).

Usage: bench/orca_key_latency.py DENTAKU [--trials N] [--no-orca]

On Orca's private desktop (tests/harness/orca_desktop.py), the display has the
focus and "1" is pressed through XTEST; the display is read over AT-SPI
every 2 ms until it has changed. --no-orca measures the same on a plain
private X server with the accessibility bridge on and nobody listening for
keys: the cost of the measurement itself, XTEST and AT-SPI included.
Prints the median, the 90th percentile and the largest, in milliseconds.
Not a test: Orca's pace varies with the machine's load.
"""

import argparse
import contextlib
import os
import statistics
import sys
import tempfile
import time

# The test harness, through the link beside this script.
from harness import atspi_client
from harness.a11y_buses import AccessibilityBuses
from harness.input_scripts import click_points
from harness import orca_desktop
from harness.x_server import XServer


def latency(calculator, server, before=()):
    """Seconds from sending "1" (after the keys `before`) to the display
    showing one more character."""
    start_text = calculator.display_text()
    if before:
        server.keys(*before)
    started = time.monotonic()
    server.keys("1")
    while calculator.display_text() == start_text:
        time.sleep(0.002)
    return time.monotonic() - started


def measure(calculator, server, desktop, trials):
    x, y = click_points()["display"]
    server.click(calculator.origin.x + x, calculator.origin.y + y)
    figures = {"idle": [], "speaking": []}
    for trial in range(trials):
        for mode, before in (("idle", ()), ("speaking", ("KP_Enter",) if desktop else ())):
            # An empty display, and Orca done with what that made it say.
            server.keys("ctrl+a", "BackSpace")
            atspi_client.wait_for(lambda: calculator.display_text() == "", "an empty display")
            if desktop:
                desktop.quiet(settle=0.5)
            figures[mode].append(latency(calculator, server, before))
    return figures


def report(name, seconds):
    ms = sorted(s * 1000 for s in seconds)
    p90 = ms[min(len(ms) - 1, int(0.9 * len(ms)))]
    print(f"{name:10} median {statistics.median(ms):7.1f} ms   90% {p90:7.1f} ms   "
          f"max {ms[-1]:7.1f} ms   ({len(ms)} presses)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dentaku")
    parser.add_argument("--trials", type=int, default=20)
    parser.add_argument("--no-orca", action="store_true")
    options = parser.parse_args()
    with tempfile.TemporaryFile() as log, contextlib.ExitStack() as stack:
        if options.no_orca:
            desktop = None
            server = stack.enter_context(XServer())
            buses = stack.enter_context(AccessibilityBuses(server.display))
            env = buses.env(server.env())
        else:
            desktop = stack.enter_context(orca_desktop.OrcaDesktop("C.UTF-8"))
            server, buses, env = desktop.server, desktop.buses, desktop.env()
        atspi_client.connect(buses)
        calculator = atspi_client.AccessibleCalculator(server, env, os.path.abspath(options.dentaku), log)
        try:
            figures = measure(calculator, server, desktop, options.trials)
        finally:
            calculator.close()
    for mode, seconds in figures.items():
        report(mode if desktop or mode == "idle" else "again", seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
