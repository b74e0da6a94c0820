"""The calculator as a blind user hears it on a Wayland desktop: the X11
Orca test's steps (tests/e2e/tst_orca.py: the window, Tab through every
key, 12 + 3 =, the notice, the error box, Orca's own keys) with the real
Orca on a desktop of the harness's, the keys sent through that desktop's
seat, and on top:

- every key the seat pressed reached Orca once, no more, whether pressed at
  machine speed on the keys or typed into the display;
- the calculator's own log stayed empty.

tst_orca_gnome.py and tst_orca_plasma.py run these steps, each on its
desktop.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import tst_orca  # noqa: E402
from harness import qt_input_method  # noqa: E402
from harness.waiting import DEFAULT_TIMEOUT, log_tail, wait_until, witness  # noqa: E402

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.dirname(HERE)), "ui", "calculator",
                             "desktop", "io.github.dentaku.Dentaku.desktop")

# A burst of Tabs at machine speed, a full round of the window's 18 stops
# and some more.
BURST = 25

# One key by the names it goes by: the compositors name Shift+Tab by its
# keysym, ISO_Left_Tab; where the keys come to Orca from the calculator's
# bridge (GNOME 43, Plasma 5.27), they are named as Qt names them (Backtab,
# and Return for keypad Enter too).
SAME_KEY = {"ISO_Left_Tab": "Tab", "Backtab": "Tab", "KP_Enter": "Return"}


def install_desktop_entry(env, executable):
    """The calculator's desktop entry where the session's programs look for
    those of the installed programs, naming `executable` as the installed
    entry names the program on PATH: without it, the desktop portal knows
    no program of the calculator's name, and Qt 6.11 logs that it could not
    register there."""
    folder = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(folder, exist_ok=True)
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        text = re.sub(r"(?m)^Exec=\S+", lambda _: f"Exec={executable}", entry.read())
    with open(os.path.join(folder, os.path.basename(DESKTOP_ENTRY)), "w", encoding="utf-8") as out:
        out.write(text)


# The calculator's peers under an input method: a plain Qt line edit (the
# start-up benchmark's window, bench/minimal_window.cpp) and a GTK entry.
QT_PEER = "Minimal window"
GTK_PEER = "GTK entry"


class WaylandOrcaTest(tst_orca.OrcaTest):
    """The steps with Orca on `Desktop(locale)`, an orca_wayland.OrcaOnWayland."""

    Desktop = None
    # bench/minimal_window.cpp built, or None.
    minimal_window = None
    STEPS = ("window_appears", "each_key_heard_once", "tab_through_the_keys", "calculation",
             "notice", "error_box", "orca_keys_stay_orcas", "all_presses_heard_once",
             "log_quiet")

    def run_in(self, locale):
        self.words = tst_orca.WORDS[locale]
        self.locale = locale
        self.log = tempfile.TemporaryFile()
        self.addCleanup(self.log.close)
        started = time.monotonic()
        with self.Desktop(locale) as desktop:
            self.desktop = desktop
            install_desktop_entry(desktop.client_env(), self.executable)
            # The presses from here on are the ones Orca hears.
            self.first_press = len(desktop.session.presses)
            app = desktop.start([self.executable], self.log)
            try:
                with witness("the calculator", lambda: self.calculator_state(app)):
                    self.run_steps()
            finally:
                desktop.stop(app)
        print(f"{locale}: {time.monotonic() - started:.0f} s", file=sys.stderr, flush=True)

    def test_beside_the_users_own_orca(self):
        self.skipTest("an X11 desktop's case")

    def test_blind_use_in_japanese(self):
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        if "ja_JP.utf8" not in locales:
            self.skipTest("no ja_JP.UTF-8 locale here")
        super().test_blind_use_in_japanese()

    # Steps

    def window_appears(self):
        # No X window to find: the frame is known by what Orca says of it.
        said = self.until(0, lambda s: any(u.startswith("Form1") for u in s) and
                          any(u.startswith(self.words["display"] + " ") for u in s),
                          "the window and the display")
        self.assertEqual(sum(u.startswith("Form1") for u in said), 1, said)

    def each_key_heard_once(self):
        """From the display, a burst of Tabs round the window and back: Orca
        is told of each once."""
        before = self.desktop.presses("Tab")
        self.desktop.session.keys(*["Tab"] * BURST)
        self.heard(lambda: self.desktop.presses("Tab") - before, BURST, "Tab")
        # BURST Tabs from the display end BURST % 18 stops on; back to it.
        self.desktop.session.keys(*["Tab"] * (18 - BURST % 18))
        self.quiet()

    def all_presses_heard_once(self):
        """Every press the seat sent since Orca came, in order, is a press
        Orca was told of, once: the Tabs on the keys, the digits and letters
        typed into the display, Return on the boxes, Orca's own keys."""
        sent = self.desktop.session.presses[self.first_press:]
        told = lambda: [name for pressed, name in self.desktop.key_events() if pressed]  # noqa: E731
        wait_until(lambda: len(told()) >= len(sent), f"Orca to be told of {len(sent)} presses")
        self.quiet()
        # Which way they came: the compositor's keyboard monitor names a key
        # by its keysym, the calculator's bridge as Qt names it.
        way = ("the compositor" if self.desktop.session.has_keyboard_monitor()
               else "the programs' bridges")
        renamed = sorted({f"{s} as {t}" for s, t in zip(sent, told()) if s != t})
        print(f"{self.locale}: {len(sent)} presses sent, Orca told of {len(told())} by {way}"
              f"{'; ' + ', '.join(renamed) if renamed else ''}", file=sys.stderr, flush=True)
        self.assertEqual([SAME_KEY.get(n, n) for n in told()], [SAME_KEY.get(n, n) for n in sent],
                         "the presses Orca was told of")

    def log_quiet(self):
        """Nothing in the calculator's log: no warning of Qt's bridge for
        each question Orca asks about a closed box's objects, nothing of
        the compositor's input method."""
        self.log.seek(0)
        written = self.log.read().decode(errors="replace")
        self.assertFalse(written, f"the calculator wrote:\n{written}")

    def number_through_the_input_method(self, desktop_of, committed):
        """A Japanese user's input method composing in hiragana on
        `desktop_of(locale)`: "12" composed on the display and committed
        with Return gives `committed` (the input method's digits, full or
        half width), spoken once, by the calculator's announcement, in the
        words the result after "=" is spoken in. The same is done side by
        side on a plain Qt line edit (under the input method the calculator
        takes there, the desktop's qt_peer_env; both must load the same)
        and a GTK entry, the evidence of what the desktop and Orca do by
        themselves: Orca 51 speaks what Return inserts into an edit that
        does not say it is single-line, which Qt's bridge never says of a
        line edit (the plain one is heard once, from Orca; the calculator
        says it of its display, single_line_edits.h), and is quiet in the
        GTK entry, which says it; Orca 43 and 48 speak neither. The
        calculator's window is announced again, while composing and at the
        commit, no more often than theirs: what the desktop and Orca do to
        all three is theirs. Returns what Orca said, by window."""
        if "ja_JP.utf8" not in subprocess.run(["locale", "-a"], capture_output=True,
                                              text=True).stdout.split():
            self.skipTest("no ja_JP.UTF-8 locale here")
        if self.minimal_window is None:
            self.skipTest("no plain Qt line edit (minimal_window) given")
        self.words, self.locale = tst_orca.WORDS["ja_JP.UTF-8"], "ja_JP.UTF-8"
        heard, methods = {}, {}
        with desktop_of(self.locale) as desktop:
            self.desktop = desktop
            self.wait_for_the_input_method()
            peers = [("Form1", [self.executable], {}),
                     (QT_PEER, [self.minimal_window], desktop.qt_peer_env),
                     (GTK_PEER, [sys.executable, os.path.join(HERE, "gtk_entry_window.py"),
                                 GTK_PEER], {})]
            for title, args, extra in peers:
                heard[title], methods[title] = self.composed_and_committed(title, args, extra)
        print(f"what Orca said: {heard}", file=sys.stderr, flush=True)
        self.assertEqual(methods["Form1"], methods[QT_PEER],
                         "the calculator and the plain Qt line edit took different input methods")
        peers = f"the plain Qt line edit's: {heard[QT_PEER]}; the GTK entry's: {heard[GTK_PEER]}"
        self.assertEqual(self.display_text_heard(heard["Form1"]["commit"], committed), 1,
                         f"{heard['Form1']}; {peers}")
        self.assertEqual(self.announcements(heard["Form1"]["commit"]), [committed],
                         f"{heard['Form1']}; {peers}")
        again = {title: sum(u.startswith(title) for u in h["composing"] + h["commit"])
                 for title, h in heard.items()}
        self.assertLessEqual(again["Form1"], min(again[QT_PEER], again[GTK_PEER]),
                             f"windows announced again: {again}; {heard}")
        return heard

    def wait_for_the_input_method(self):
        """Returns once the desktop's input method composes: where the
        desktop sets it up at a moment of its own, keys typed before it
        does go in as they are."""

    def composed_and_committed(self, title, args, extra):
        """What Orca said as "12" was composed in the window `title`'s edit
        box (its program started with `extra` in its environment) and as
        Return committed it, the window's first words left out; and the
        input method its program loaded."""
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        start = len(self.desktop.speech())
        app = self.desktop.start(args, log, **extra)
        try:
            self.until(start, lambda s: any(u.startswith(title) for u in s),
                       f"the window {title}")
            method = qt_input_method.loaded(app.pid)
            self.quiet()
            start = len(self.desktop.speech())
            self.input_method_keys(lambda: self.desktop.session.type("12"), "2")
            composing = self.desktop.speech()[start:]
            start = len(self.desktop.speech())
            self.input_method_keys(lambda: self.desktop.session.keys("Return"), "Return")
            return {"composing": composing, "commit": self.desktop.speech()[start:]}, method
        finally:
            self.desktop.stop(app)

    def input_method_keys(self, press, last):
        """`press`es keys, `last` the last of them, and waits until Orca is
        quiet after them: told of `last` first where the compositor tells
        it of the keys; where the programs' bridges do, a key that the
        input method takes reaches no bridge and is told to no one."""
        before = self.desktop.presses(last)
        press()
        if self.desktop.session.has_keyboard_monitor():
            wait_until(lambda: self.desktop.presses(last) > before,
                       f"Orca to be told of the {last}")
        self.quiet()

    # Helpers

    def calculator_state(self, app):
        """What a failed wait shows of the calculator: whether it runs, its
        accessible tree (the display's text, a box) as read over the
        session's accessibility bus, and its log."""
        state = "running" if app.poll() is None else f"ended with {app.returncode}"
        done = subprocess.run([sys.executable, "-m", "harness.atspi_client", str(app.pid)],
                              env={**self.desktop.client_env(),
                                   "PYTHONPATH": os.environ.get("PYTHONPATH", "")},
                              capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        return f"{state}\n{done.stdout}{done.stderr}output:\n{log_tail(self.log)}"

    def burst_heard_without_the_workarounds(self, times, no_monitor):
        """BURST Tabs with Qt's own Wayland input method (the workarounds
        off), which leaves the compositor's text input on for the whole
        window: Orca must be told of each `times` times. Skipped with
        `no_monitor` where the compositor leaves the keys to the programs'
        bridges."""
        self.words, self.locale = tst_orca.WORDS["C.UTF-8"], "C.UTF-8"
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        with self.Desktop(self.locale) as desktop:
            if not desktop.session.has_keyboard_monitor():
                self.skipTest(no_monitor)
            self.desktop = desktop
            app = desktop.start([self.executable], log, DENTAKU_WITHOUT_QT_WORKAROUNDS="1")
            try:
                self.window_appears()
                before = desktop.presses("Tab")
                desktop.session.keys(*["Tab"] * BURST)
                self.heard(lambda: desktop.presses("Tab") - before, times * BURST, "Tab")
            finally:
                desktop.stop(app)

    def heard(self, count, expected, key):
        wait_until(lambda: count() >= expected, f"Orca to be told of {expected} {key}")
        self.quiet()
        self.assertEqual(count(), expected, f"presses of {key} Orca was told of")


def main(test, doc, missing_tools):
    """The command line of a desktop's test: PATH-TO-DENTAKU
    [PATH-TO-MINIMAL-WINDOW]; 77 (skipped) when the desktop or Orca is
    missing."""
    if len(sys.argv) not in (2, 3):
        print(doc, file=sys.stderr)
        return 2
    test.executable = os.path.abspath(sys.argv[1])
    if len(sys.argv) == 3:
        test.minimal_window = os.path.abspath(sys.argv[2])
    return tst_orca.run(missing_tools)
