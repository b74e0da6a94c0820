#!/usr/bin/env python3
"""Plays the golden replay scripts on the wayland platform over and over, in
turn, on one private Weston, and counts the runs that do not end on their
own.

Usage: repeat_replay.py [--backend x11|headless] [--stock] [--desktop NAME]
                        [--runs N] [--grace S] DENTAKU-REPLAY REPLAY-FOLDER

REPLAY-FOLDER holds NAME.script and NAME.expected pairs (tests/replay).
`--stock` runs Weston as it comes (its panel, on-screen keyboard and GL
renderer) rather than the tests' plain desktop. A run that is still there
`grace` seconds after its start counts as a hang: gdb's backtraces of its
threads are printed (when gdb is there) and it is stopped. A run that ends
with other output or another status counts as a failure. `--desktop`
plays them on another desktop of desktops.py (sway, kwin, mutter) instead.

It looks for faults that show in a few runs out of a hundred: the test
suite runs it on sway (120 runs, the crash when a box closed); elsewhere it
takes minutes and is run by hand.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

from harness import desktops
from harness.waiting import log_tail
from harness.weston_session import BACKENDS, Weston


def replay_args(tool, script):
    # The tool reads the script's own options from its "#!" lines.
    return [tool, "--platform", "wayland", script]


def first_difference(out, expected):
    """Where `out` first differs from `expected`, line by line; empty if not."""
    got, want = out.splitlines(), expected.splitlines()
    for number, (a, b) in enumerate(zip(got + [b"(end)"] * len(want), want + [b"(end)"] * len(got))):
        if a != b:
            return f"\n  line {number + 1}: {a.decode(errors='replace')!r}, " \
                   f"expected {b.decode(errors='replace')!r}"
    return ""


def backtraces(pid):
    if shutil.which("gdb") is None:
        return ""
    done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                          capture_output=True, text=True, timeout=60)
    return "\n".join(line for line in done.stdout.splitlines() if line.startswith(("#", "Thread")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--backend", choices=BACKENDS, default="x11")
    parser.add_argument("--stock", action="store_true")
    parser.add_argument("--desktop", choices=desktops.DESKTOPS, default="weston")
    parser.add_argument("--runs", type=int, default=100)
    # A run takes well under a second on a quiet machine; a hang never ends.
    # The grace is for a machine busy with other work.
    parser.add_argument("--grace", type=float, default=120.0)
    parser.add_argument("tool")
    parser.add_argument("folder")
    options = parser.parse_args()
    cases = []
    for script in sorted(glob.glob(os.path.join(options.folder, "*.script"))):
        with open(script[:-len(".script")] + ".expected", "rb") as f:
            cases.append((os.path.basename(script), replay_args(options.tool, script), f.read()))

    hangs = failures = 0
    durations = []
    session = (Weston(options.backend, stock=options.stock) if options.desktop == "weston"
               else desktops.CLASSES[options.desktop]())
    with session:
        for run in range(options.runs):
            name, args, expected = cases[run % len(cases)]
            started = time.monotonic()
            process = subprocess.Popen(args, env=session.env(), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                out, err = process.communicate(timeout=options.grace)
            except subprocess.TimeoutExpired:
                hangs += 1
                stacks = backtraces(process.pid)
                process.kill()
                out, err = process.communicate()
                printed = "all of its output" if out == expected else f"{len(out)} bytes"
                print(f"run {run + 1} ({name}): still there after {options.grace:g} s, "
                      f"having printed {printed}\n{stacks}", flush=True)
                continue
            durations.append(time.monotonic() - started)
            if process.returncode != 0 or out != expected:
                failures += 1
                print(f"run {run + 1} ({name}): status {process.returncode}, "
                      f"{'the expected' if out == expected else 'other'} output; "
                      f"{err.decode(errors='replace').strip()}{first_difference(out, expected)}",
                      flush=True)
        if hangs or failures:
            print(f"--- {session.name}'s log ---\n{log_tail(session.log_path)}")
    durations.sort()
    median = durations[len(durations) // 2] if durations else 0
    print(f"{options.runs} runs: {hangs} hangs, {failures} failures; "
          f"median run {median:.2f} s, longest {max(durations, default=0):.2f} s")
    return 1 if hangs or failures else 0


if __name__ == "__main__":
    sys.exit(main())
