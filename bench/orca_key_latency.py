#!/usr/bin/python3
"""The time from a key press to the display's change as a screen reader
hears it, with the real Orca running: Orca idle, and Orca busy speaking (its
"where am I" key, which reads the focused control aloud, pressed just
before). On a desktop under study beside Orca's private X11 desktop, the
reference, measured in the same run, trial by trial in turn.

Usage: bench/orca_key_latency.py DENTAKU [--desktop x11|gnome|plasma]
                                 [--line-edit MINIMAL_WINDOW] [--trials N]

  x11     Orca's private X11 desktop alone (tests/harness/orca_desktop.py:
          Xvfb, openbox); keys through XTEST.
  gnome   and a headless GNOME Shell on Wayland with Orca
          (tests/harness/orca_gnome.py); keys through mutter's RemoteDesktop
          API (NotifyKeyboardKeysym), as a remote seat sends them.
  plasma  and KDE Plasma's kwin_wayland nested in a private Xvfb with Orca
          (tests/harness/orca_plasma.py); keys through XTEST into that Xvfb,
          which kwin takes for its seat.

The time runs from the moment "1" is sent to the moment an AT-SPI listener
on the desktop's accessibility bus is given the control's text-changed event
(harness/atspi_listener.py, a process for each desktop: one process joins
one accessibility bus). Every desktop has the same two programs in turn: the
calculator, and as the yardstick of what the desktop itself costs, a plain
Qt line edit (bench/minimal_window, built with the benchmarks): the same key
into Qt's own QLineEdit, through the same compositor, Qt bridge and Orca, and
the input method that the calculator takes there (on GNOME, IBus answering
each key before the next).

Prints, for each desktop, program and Orca's state, the median, the 10th
and 90th percentiles and the largest in milliseconds; then each median's
ratio to X11's, and the verdict: the calculator on the desktop no slower
than on X11 by more than the line edit is (the compositor's own cost), by
10 % of X11's time at most. The excess is resampled from the trials, and
the verdict fails, with exit status 1, only where even its 5th percentile
is over that: on a busy machine one run's medians move by more. Not a test: the times move with the machine's load.
"""

import argparse
import contextlib
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

import Xlib.display
import Xlib.X
import Xlib.XK
from Xlib.ext import xtest

# The test harness, through the link beside this script.
from harness import orca_desktop, qt_input_method
from harness.atspi_listener import Listener
from harness.waiting import wait_until

# Orca's state while "1" is pressed, and the keys pressed just before it.
MODES = (("Orca idle", ()), ("Orca speaking", ("KP_Enter",)))
# Trials of one program before the other takes its turn.
BLOCK = 5
# Orca is done with what the last key made it say once its log has been
# still this long.
SETTLE = 0.5
# The excess a verdict allows: this share of X11's time.
NOISE = 0.10
# Resamplings of the trials for the interval of the excess.
RESAMPLES = 2000


class XTest:
    """Keys into an X server straight through XTEST, on a connection of our
    own: xdotool's start would weigh in every time."""

    def __init__(self, display):
        self.x = Xlib.display.Display(display)

    def press(self, *names):
        """The keys pressed and released in turn; returns the moment the
        last one was sent."""
        for name in names:
            code = self.x.keysym_to_keycode(Xlib.XK.string_to_keysym(name))
            sent = time.monotonic()
            xtest.fake_input(self.x, Xlib.X.KeyPress, code)
            xtest.fake_input(self.x, Xlib.X.KeyRelease, code)
            self.x.sync()
        return sent

    def close(self):
        self.x.close()


class X11:
    """Orca's private X11 desktop."""

    name = "X11"
    # What the line edit is given beyond the calculator: nothing, as it
    # chooses no input method of its own here.
    line_edit_env = {}

    def __init__(self, stack):
        self.orca = stack.enter_context(orca_desktop.OrcaDesktop("C.UTF-8"))
        self.keyboard = XTest(self.orca.server.display)
        stack.callback(self.keyboard.close)
        self.label = f"X11 (Xvfb, openbox), Orca {version(orca_desktop.orca_version())}"

    def start(self, args, log, **extra):
        return self.orca.start(args, log, **extra)

    def listener_env(self):
        return self.orca.env()

    def keys(self, *names):
        self.orca.server.keys(*names)

    def press(self, *names):
        return self.keyboard.press(*names)


class OnWayland:
    """A Wayland session with Orca (`orca`, an orca_wayland.OrcaOnWayland):
    the programs start in it, and the listener joins its accessibility bus."""

    line_edit_env = {}

    def start(self, args, log, **extra):
        return self.orca.start(args, log, **extra)

    def listener_env(self):
        return self.orca.client_env()

    def keys(self, *names):
        self.orca.session.keys(*names)


class Gnome(OnWayland):
    """A headless GNOME Shell on Wayland with Orca."""

    name = "GNOME"
    # The IBus round trip of each key is the input method's, which a Qt
    # program under it pays too. measure() checks that both programs loaded
    # the same input method.
    line_edit_env = qt_input_method.ON_MUTTER

    def __init__(self, stack):
        from harness.orca_gnome import OrcaOnGnome
        self.orca = stack.enter_context(OrcaOnGnome("C.UTF-8"))
        shell = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True)
        self.label = (f"{shell.stdout.strip() or 'GNOME Shell'} (Wayland, headless), "
                      f"Orca {version(orca_desktop.orca_version())}")

    def press(self, *names):
        for name in names:
            sent = time.monotonic()
            self.orca.session.keys(name)
        return sent


class Plasma(OnWayland):
    """KDE Plasma's kwin_wayland nested in a private Xvfb, with Orca."""

    name = "Plasma"

    def __init__(self, stack):
        from harness.orca_plasma import OrcaOnPlasma
        from harness.plasma_session import kwin_version
        self.orca = stack.enter_context(OrcaOnPlasma("C.UTF-8"))
        self.keyboard = XTest(self.orca.session.x.display)
        stack.callback(self.keyboard.close)
        self.label = (f"kwin_wayland {version(kwin_version())} (Wayland, nested in Xvfb), "
                      f"Orca {version(orca_desktop.orca_version())}")

    def press(self, *names):
        return self.keyboard.press(*names)


DESKTOPS = {"x11": X11, "gnome": Gnome, "plasma": Plasma}


def version(numbers):
    return ".".join(map(str, numbers))


class Running:
    """One program on one desktop, its text control focused and heard."""

    def __init__(self, desktop, executable, log, **extra):
        self.desktop = desktop
        self.process = desktop.start([executable], log, **extra)
        try:
            self.listener = Listener(desktop.listener_env(), self.process.pid)
            wait_until(lambda: self.listener.ask("focused") == 1,
                       f"the text control of {os.path.basename(executable)} focused "
                       f"on {desktop.name}")
            self.input_method = qt_input_method.loaded(self.process.pid)
        except BaseException:
            self.close()
            raise

    def latency(self, before):
        """Seconds from sending "1" (after the keys `before`) to the
        insertion of "1" heard over AT-SPI, in an empty control and with
        Orca quiet; and how many utterances Orca made of it all, which
        shows that it spoke."""
        orca = self.desktop.orca
        self.desktop.keys("ctrl+a", "BackSpace")
        wait_until(lambda: self.listener.ask("text") == "", "an empty text control")
        start = orca.quiet(settle=SETTLE)
        self.listener.forget_changes()
        if before:
            self.desktop.press(*before)
        sent = self.desktop.press("1")
        heard = self.listener.insertion_after(sent, "1") - sent
        return heard, orca.quiet(settle=SETTLE) - start

    def close(self):
        if getattr(self, "listener", None) is not None:
            self.listener.close()
        self.desktop.orca.stop(self.process)


def measure(desktops, programs, trials, log):
    """{(desktop name, program, mode): [(seconds, utterances)]}: the
    programs in turn, BLOCK trials at a time, so that a machine whose load
    changes meanwhile weighs on both alike; each trial on every desktop in
    turn, the first desktop changing each time. The line edit runs under
    the input method that the calculator takes on each desktop (its
    line_edit_env), or the desktop's cost would not be the calculator's:
    where the two loaded different ones, it stops."""
    figures = {}
    methods = {}
    done = 0
    while done < trials:
        block = min(BLOCK, trials - done)
        for program, executable in programs:
            running = []
            try:
                for desktop in desktops:
                    extra = desktop.line_edit_env if program == "line edit" else {}
                    each = Running(desktop, executable, log, **extra)
                    running.append(each)
                    methods.setdefault(desktop.name, {})[program] = each.input_method
                    if len(set(methods[desktop.name].values())) > 1:
                        raise SystemExit(f"on {desktop.name} the programs loaded different "
                                         f"input methods: {methods[desktop.name]}: the line "
                                         "edit's environment there is not the calculator's choice")
                for trial in range(done, done + block):
                    turn = running[trial % len(running):] + running[:trial % len(running)]
                    for each in turn:
                        for mode, before in MODES:
                            figures.setdefault((each.desktop.name, program, mode), []).append(
                                each.latency(before))
            finally:
                for each in running:
                    each.close()
        done += block
    for desktop in desktops:
        desktop.input_method = methods[desktop.name]["calculator"]
    return figures


def excess(samples, here, reference):
    """The calculator's median on `here` over `reference`'s, less what the
    desktop adds to the line edit's (never less than nothing)."""
    def median(d, program):
        return statistics.median(samples[(d, program)])
    cost = max(0.0, median(here, "line edit") - median(reference, "line edit"))
    return median(here, "calculator") - median(reference, "calculator") - cost


def excess_interval(samples, here, reference):
    """The 5th and 95th percentiles of the excess over resamplings of each
    set of trials, drawn with replacement (a fixed seed: the same figures
    give the same interval)."""
    draw = random.Random(0)
    found = sorted(excess({key: draw.choices(values, k=len(values))
                           for key, values in samples.items()}, here, reference)
                   for _ in range(RESAMPLES))
    return percentile(found, 0.05), percentile(found, 0.95)


def percentile(ms, share):
    return ms[min(len(ms) - 1, int(share * len(ms)))]


def report(desktops, programs, figures):
    """Prints the figures; returns whether the verdict holds."""
    names = [program for program, _ in programs]
    for desktop in desktops:
        print(f"{desktop.name}: {desktop.label}; input method of both programs: "
              f"{desktop.input_method}")
    print()
    print(f"{'':8} {'program':10} {'Orca':9} {'median':>8} {'10 %':>8} {'90 %':>8} "
          f"{'largest':>8}  presses  utterances each")
    medians = {}
    for desktop in desktops:
        for program in names:
            for mode, _ in MODES:
                trials = figures[(desktop.name, program, mode)]
                ms = sorted(seconds * 1000 for seconds, _ in trials)
                said = statistics.mean(utterances for _, utterances in trials)
                medians[(desktop.name, program, mode)] = statistics.median(ms)
                print(f"{desktop.name:8} {program:10} {mode.split()[1]:9} "
                      f"{statistics.median(ms):8.1f} {percentile(ms, 0.1):8.1f} "
                      f"{percentile(ms, 0.9):8.1f} {ms[-1]:8.1f}  {len(ms):7}  {said:.1f}")
    holds = True
    reference = desktops[0].name
    for desktop in desktops[1:]:
        print()
        print(f"{desktop.name} against {reference}, medians (the excess: the calculator's "
              f"time over {reference}'s less the desktop's own cost, with the 90 % interval "
              f"of {RESAMPLES} resamplings of the trials):")
        for mode, _ in MODES:
            samples = {(d, program): [seconds * 1000 for seconds, _ in
                                      figures[(d, program, mode)]]
                       for d in (desktop.name, reference) for program in names}
            calc_here, calc_x11, line_here, line_x11 = (
                medians[(d, program, mode)] for program in ("calculator", "line edit")
                for d in (desktop.name, reference))
            low, high = excess_interval(samples, desktop.name, reference)
            allowed = NOISE * calc_x11
            # Over the allowance only where the whole interval is: a noisy
            # run is not a slow calculator.
            ok = low <= allowed
            holds = holds and ok
            print(f"  {mode}: calculator {calc_here:.1f} vs {calc_x11:.1f} ms: "
                  f"ratio {calc_here / calc_x11:.2f}; line edit {line_here:.1f} vs "
                  f"{line_x11:.1f} ms: ratio {line_here / line_x11:.2f} (the desktop's "
                  f"own cost {line_here - line_x11:+.1f} ms); excess "
                  f"{excess(samples, desktop.name, reference):+.1f} ms ({low:+.1f} to "
                  f"{high:+.1f}), allowed {allowed:+.1f} ms: {'holds' if ok else 'FAILS'}")
    # Not part of the verdict: Qt's bridge in the line edit asks the
    # accessibility registry about every key, and the calculator only where
    # a screen reader listens for keys, so the calculator may be the faster,
    # by what that question costs on each desktop.
    print()
    print("The calculator against the line edit on the same desktop, medians:")
    for desktop in desktops:
        for mode, _ in MODES:
            calc, line = (medians[(desktop.name, p, mode)] for p in ("calculator", "line edit"))
            print(f"  {desktop.name}, {mode}: calculator {calc:.1f} ms against the line "
                  f"edit's {line:.1f} ms: {calc - line:+.1f} ms, ratio {calc / line:.2f}")
    return holds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dentaku")
    parser.add_argument("--desktop", choices=sorted(DESKTOPS), default="x11")
    parser.add_argument("--line-edit", help="bench/minimal_window of the same build "
                        "(default: beside the calculator's build folder)")
    parser.add_argument("--trials", type=int, default=20)
    options = parser.parse_args()
    dentaku = os.path.abspath(options.dentaku)
    line_edit = options.line_edit or os.path.join(
        os.path.dirname(os.path.dirname(dentaku)), "bench", "minimal_window")
    for path in (dentaku, line_edit):
        if not os.access(path, os.X_OK):
            sys.exit(f"no program at {path}: build the calculator, and minimal_window "
                     "with the benchmarks (-DDENTAKU_BENCH=ON)")
    programs = (("line edit", os.path.abspath(line_edit)), ("calculator", dentaku))
    kinds = ["x11"] + ([options.desktop] if options.desktop != "x11" else [])
    with tempfile.TemporaryFile() as log, contextlib.ExitStack() as stack:
        desktops = [DESKTOPS[kind](stack) for kind in kinds]
        figures = measure(desktops, programs, options.trials, log)
    return 0 if report(desktops, programs, figures) else 1


if __name__ == "__main__":
    sys.exit(main())
