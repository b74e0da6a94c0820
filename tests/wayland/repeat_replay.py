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
import sys

from harness import desktops
from harness.replay_runs import first_difference, golden_cases, play
from harness.waiting import log_tail
from harness.weston_session import BACKENDS, Weston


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
    cases = golden_cases(options.tool, options.folder)

    hangs = failures = 0
    durations = []
    session = (Weston(options.backend, stock=options.stock) if options.desktop == "weston"
               else desktops.CLASSES[options.desktop]())
    with session:
        for number in range(options.runs):
            name, args, expected = cases[number % len(cases)]
            run = play(args, session.env(), options.grace)
            if run.status is None:
                hangs += 1
                printed = "all of its output" if run.out == expected else f"{len(run.out)} bytes"
                print(f"run {number + 1} ({name}): still there after {options.grace:g} s, "
                      f"having printed {printed}\n{run.stacks}", flush=True)
                continue
            durations.append(run.seconds)
            if run.status != 0 or run.out != expected:
                failures += 1
                print(f"run {number + 1} ({name}): status {run.status}, "
                      f"{'the expected' if run.out == expected else 'other'} output; "
                      f"{run.err.decode(errors='replace').strip()}"
                      f"{first_difference(run.out, expected)}", flush=True)
        if hangs or failures:
            print(f"--- {session.name}'s log ---\n{log_tail(session.log_path)}")
    durations.sort()
    median = durations[len(durations) // 2] if durations else 0
    print(f"{options.runs} runs: {hangs} hangs, {failures} failures; "
          f"median run {median:.2f} s, longest {max(durations, default=0):.2f} s")
    return 1 if hangs or failures else 0


if __name__ == "__main__":
    sys.exit(main())
