#!/usr/bin/env python3
"""The calculator as a blind user hears it: the real Orca as the judge.

Usage: tst_orca.py PATH-TO-DENTAKU

On a private desktop (orca_desktop.py: Xvfb, openbox, private session and
accessibility buses, Orca speaking into speech-dispatcher's null output),
under C.UTF-8 and under ja_JP.UTF-8, works the calculator with the keyboard
only, as a blind user does, and checks what Orca says (its debug log's
"SPEECH OUTPUT" lines):

- the window: its caption "Form1" and that it is a calculator;
- Tab through every key and back to the display: each key by its name;
- 12 + 3 =: the display read as its whole text when it takes the focus
  ("12", selected), and the result "15" spoken once after Return on "=",
  although the focus stays on "=";
- the notice of 1 ÷ 0 = and the error box of "abc": each text spoken once,
  with the box's caption and, under C.UTF-8, what it means in English;
- Orca's own keys (keypad Enter, "where am I", pressed just after the focus
  moved, while Orca is busy) never press the focused key.
- a character composed on the display (Qt's compose input method): the
  display's new text spoken once.

Exits 77 (skipped) when Orca, speech-dispatcher's espeak-ng module or
openbox is not installed.
"""

import contextlib
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from harness.orca_desktop import OrcaDesktop, missing_tools, orca_version

# Orca's key echo, not what the program says: "tab ", "return " up to Orca
# 47; "tab", "return" from 48, which the caption of a box, "alert dentaku",
# also looks like.
KEY_ECHO = re.compile(r"^\S+( \S+)? $")
MODERN_KEY_ECHO = re.compile(r"^[a-z]+([ _][a-z]+)?$")
# Orca 48 speaks the program's announcements (the display's new text) as
# notifications: the role's name first, then the text without a closing
# period. Up to 47, the text alone with the period.
NOTIFICATION = {"C.UTF-8": "notification", "ja_JP.UTF-8": "通知"}

# What the calculator should have Orca say, by locale. The notice and the
# error text are the original's, in every locale; the glosses only where the
# user's language is not Japanese.
WORDS = {
    "C.UTF-8": {
        "calculator": "Calculator", "display": "Display",
        "keys": ["Plus", "Equals", "Times", "Minus", "Divided by", "All clear",
                 "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "Decimal point"],
        "notice_gloss": "No result comes out? Cannot divide by zero.",
        "error_gloss": "'abc' is not a floating-point number.",
    },
    "ja_JP.UTF-8": {
        "calculator": "電卓", "display": "表示",
        "keys": ["たす", "イコール", "かける", "ひく", "わる", "オールクリア",
                 "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "小数点"],
        "notice_gloss": None,
        "error_gloss": None,
    },
}
NOTICE = "出ないよ？"
ERROR = "'abc' は浮動小数点数ではありません."
# Tab order from the display: "+", "=", "×", "-", "÷", "AC", then the digits.
TABS_TO = {"=": 2, "÷": 5, "1": 13}
# Rounds of "move, then where am I" for the count of keys that leak.
LEAK_ROUNDS = 8


def orcas_of_this_user():
    """The Orcas this user runs in this process table, by process id: not
    those of other tests, each in a table of its own, which pgrep sees too
    and which may end at any time."""
    done = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          capture_output=True, text=True)
    ours = os.readlink("/proc/self/ns/pid")

    def in_this_table(pid):
        try:
            return os.readlink(f"/proc/{pid}/ns/pid") == ours
        except OSError:  # it ended meanwhile
            return False
    return [pid for pid in done.stdout.split() if in_this_table(pid)]


def files_of(home):
    """What an Orca keeps in its home (settings, data), less what is written
    as it runs: its debug log and output, the runtime and cache folders
    (speech-dispatcher's log is there)."""
    kept = {}
    for folder, _, names in os.walk(home):
        if os.path.relpath(folder, home).split(os.sep)[0] in ("runtime", "cache"):
            continue
        for name in names:
            path = os.path.join(folder, name)
            if name in ("orca-debug.out", "orca-output.txt") or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                kept[os.path.relpath(path, home)] = f.read()
    return kept


def modern_orca():
    return orca_version() >= (48,)


def words(spoken):
    """The utterances less Orca's key echo."""
    if modern_orca():
        return [u for u in spoken if not MODERN_KEY_ECHO.match(u) or u in NOTIFICATION.values()
                or "dentaku" in u]
    return [u for u in spoken if not KEY_ECHO.match(u)]


def selected(spoken, text):
    """Whether the display was read as `text`, selected: "12 selected." up to
    Orca 48, "12 selected" from 51."""
    return any(u in (text + " selected.", text + " selected") for u in spoken)


def heard(spoken, text):
    """How many times `text` was said, alone or within an utterance: a box's
    text and its gloss may come as one."""
    return sum(u.count(text) for u in spoken)


def holds(spoken, part):
    """Whether the utterances `part` were said one after the other."""
    return any(spoken[i:i + len(part)] == part for i in range(len(spoken) - len(part) + 1))


class OrcaTest(unittest.TestCase):
    executable = None
    # A blind user's session, step by step (the methods below, in order).
    STEPS = ("window_appears", "tab_through_the_keys", "calculation", "notice", "error_box",
             "orca_keys_stay_orcas", "composed_text")

    def run_in(self, locale):
        self.words = WORDS[locale]
        self.locale = locale
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        with OrcaDesktop(locale) as desktop:
            self.desktop = desktop
            app = desktop.start([self.executable], log)
            try:
                self.run_steps()
            finally:
                desktop.stop(app)

    def run_steps(self):
        """Each of STEPS in turn; what Orca said at each is printed, for the
        record of what a user hears."""
        for step in self.STEPS:
            start = len(self.desktop.speech())
            getattr(self, step)()
            print(f"{self.locale} {step}: {self.desktop.speech()[start:]}", file=sys.stderr,
                  flush=True)

    def test_blind_use_in_english(self):
        self.run_in("C.UTF-8")

    def test_blind_use_in_japanese(self):
        self.run_in("ja_JP.UTF-8")

    def test_beside_the_users_own_orca(self):
        """A user's own Orca runs on its desktop while a test's Orca reads
        the calculator on another; after, it is the same process, its files
        are as they were, and it still reads a window that comes up. Where
        this user already runs an Orca of their own, that one is the user's,
        and it must be left running. Else a stand-in plays it, in a process
        table of its own too: Orca will not start while pgrep shows it
        another Orca of its user, and pgrep sees those of every test that
        runs at the same time, each in a table below this one."""
        self.words, self.locale = WORDS["C.UTF-8"], "C.UTF-8"
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        with contextlib.ExitStack() as stack:
            running = orcas_of_this_user()
            users = None if running else stack.enter_context(OrcaDesktop(self.locale))
            before = running or files_of(users.home)
            with OrcaDesktop(self.locale) as desktop:
                self.desktop = desktop
                app = desktop.start([self.executable], log)
                try:
                    self.window_appears()
                    self.calculation()
                finally:
                    desktop.stop(app)
            if running:
                self.assertLessEqual(set(running), set(orcas_of_this_user()),
                                     "the user's own Orca ended")
                return
            self.assertIsNone(users.orca.poll(), "the user's Orca ended")
            self.assertEqual(files_of(users.home), before, "the user's Orca's files changed")
            self.desktop = users
            start = len(users.speech())
            app = users.start([self.executable], log)
            try:
                self.until(start, lambda s: any(u.startswith("Form1") for u in s),
                           "the user's Orca reading the window")
            finally:
                users.stop(app)

    # Steps

    def window_appears(self):
        self.desktop.wait_for_window("Form1")
        # Orca 48 stopped reading a window's description when it comes up:
        # that it is a calculator is heard up to Orca 47 only.
        description = None if modern_orca() else self.words["calculator"] + "."
        said = self.until(0, lambda s: any(u.startswith("Form1") for u in s) and
                          (description is None or description in s) and
                          any(u.startswith(self.words["display"] + " ") for u in s),
                          "the window, that it is a calculator, and the display")
        self.assertEqual(sum(u.startswith("Form1") for u in said), 1, said)

    def tab_through_the_keys(self):
        for name in self.words["keys"] + [self.words["display"]]:
            self.press(["Tab"], lambda s, n=name: any(u.startswith(n + " ") for u in s),
                       f'"{name}" after Tab')

    def calculation(self):
        display = self.words["display"]
        self.desktop.server.type("12")
        self.quiet()
        # "+" gives the focus back to the display, read whole and selected.
        said = self.press(["Tab", "space"], lambda s: selected(s, "12"),
                          'the display read as "12 selected"')
        self.assertFalse(selected(said, "1"), said)
        self.assertTrue(any(u.startswith(display + " ") for u in said), said)
        self.desktop.server.type("3")
        self.quiet()
        # The focus stays on "=": the result is spoken all the same, once.
        mark = self.press(["Tab", "Right"], lambda s: any(u.startswith(self.key("=") + " ")
                                                          for u in s), '"=" focused')
        del mark
        start = len(self.desktop.speech())
        self.desktop.server.keys("Return")
        self.desktop.wait_for_speech(start, lambda s: holds(s, self.announced("15")),
                                     'the result "15"')
        self.quiet()
        self.assertEqual(words(self.desktop.speech()[start:]), self.announced("15"))
        # Where the user is: still "=", and "=" was not pressed again.
        self.press(["KP_Enter"], lambda s: any(u.startswith(self.key("=") + " ") for u in s),
                   '"where am I" on "="')
        # Back on the display: its whole text.
        self.press(["shift+Tab", "shift+Tab"], lambda s: selected(s, "15"),
                   'the display read as "15 selected"')

    def notice(self):
        self.desktop.server.type("1")
        self.quiet()
        self.press(["Tab"] * TABS_TO["÷"] + ["space"], lambda s: selected(s, "1"),
                   'the display after "÷"')
        self.desktop.server.type("0")
        self.quiet()
        self.box_after_equals(NOTICE, self.words["notice_gloss"], "the notice")
        # Closed: the focus is back on "=", which then wrote "1".
        self.press(["Return"], lambda s: holds(s, self.announced("1")),
                   'the display\'s "1" after the notice')

    def error_box(self):
        self.press(["shift+Tab", "shift+Tab"], lambda s: selected(s, "1"),
                   "the display")
        self.desktop.server.type("abc")
        self.quiet()
        self.box_after_equals(ERROR, self.words["error_gloss"], "the error box")
        self.press(["Return"], lambda s: any(u.startswith(self.key("=") + " ") for u in s),
                   'the focus back on "="')

    def orca_keys_stay_orcas(self):
        # From "=" to "1"; the display holds "abc".
        self.press(["Tab"] * (TABS_TO["1"] - TABS_TO["="]),
                   lambda s: any(u.startswith("1 ") for u in s), '"1" focused')
        # Keypad Enter right after a move, while Orca is busy presenting it:
        # a key that reached the calculator would press "1" or "2", and the
        # display's new text would be spoken.
        start = len(self.desktop.speech())
        for round in range(LEAK_ROUNDS):
            self.desktop.server.keys("Right" if round % 2 == 0 else "Left", "KP_Enter")
            time.sleep(0.8)
        self.quiet()
        said = words(self.desktop.speech()[start:])
        leaked = [u for u in self.announcements(said) if re.fullmatch(r"[0-9]+", u)]
        self.assertEqual(leaked, [], f"Orca's keys pressed the calculator's: {said}")
        # And the display still holds "abc".
        tabs_to_display = 18 - TABS_TO["1"] - (LEAK_ROUNDS % 2)
        self.press(["Tab"] * tabs_to_display, lambda s: selected(s, "abc"),
                   'the display still "abc"')

    def composed_text(self):
        # On the display, "abc" selected. Qt's compose input method commits
        # each composed character; the display's new text is heard once
        # a commit, where Orca would say nothing.
        for keys, text in ((["Multi_key", "plus", "minus"], "±"),
                           (["Multi_key", "x", "x"], "±×")):
            said = self.press(keys, lambda s, t=text: self.display_text_heard(s, t),
                              f'the display\'s "{text}" after its composition')
            self.assertEqual(self.display_text_heard(said, text), 1, said)

    # Helpers

    def display_text_heard(self, said, text):
        """How many times the display's `text` was spoken whole (Orca 43
        says an announcement with a period, or without one while the focus
        is on the display)."""
        return sum(u.rstrip(".") == text for u in words(said))

    def announced(self, text):
        """The utterances by which Orca speaks the program's announcement."""
        return [NOTIFICATION[self.locale], text] if modern_orca() else [text + "."]

    def announcements(self, said):
        """The texts of the program's announcements among `said`."""
        if modern_orca():
            return [said[i + 1] for i in range(len(said) - 1) if said[i] == NOTIFICATION[self.locale]]
        return [u[:-1] for u in said if u.endswith(".")]

    def key(self, caption):
        captions = ["+", "=", "×", "-", "÷", "AC", "7", "8", "9", "4", "5", "6",
                    "1", "2", "3", "0", "."]
        return self.words["keys"][captions.index(caption)]

    def box_after_equals(self, text, gloss, what):
        """From the display to "=", then Return: the box that comes is heard
        with its caption, its text and its gloss each once."""
        self.press(["Tab", "Right"], lambda s: any(u.startswith(self.key("=") + " ")
                                                   for u in s), '"=" focused')
        said = self.press(["Return"], lambda s: heard(s, text)
                          and (gloss is None or heard(s, gloss))
                          and any(u.startswith("OK ") for u in s), what)
        self.check_box(said, text, gloss)

    def check_box(self, said, text, gloss):
        said = words(said)
        self.assertEqual(heard(said, text), 1, said)
        self.assertTrue(any("dentaku" in u.lower() for u in said), f"no caption: {said}")
        if gloss is None:
            # Orca 51 reads the OK button's shortcut by Qt's name of the key.
            self.assertFalse([u for u in said if re.search("[A-Za-z]{4}", u)
                              and "dentaku" not in u.lower() and not u.startswith("OK ")
                              and u not in ("Enter", "Return")],
                             f"English under Japanese: {said}")
        else:
            self.assertEqual(heard(said, gloss), 1, said)

    def until(self, start, condition, what):
        return self.desktop.wait_for_speech(start, condition, what)

    def press(self, keys, condition, what):
        """Presses `keys` one by one and returns what Orca then says, once
        `condition` holds of it and Orca has gone quiet."""
        start = len(self.desktop.speech())
        for key in keys:
            self.desktop.server.keys(key)
            time.sleep(0.1)
        self.until(start, condition, what)
        self.quiet()
        return self.desktop.speech()[start:]

    def quiet(self):
        self.desktop.quiet(settle=0.6)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    OrcaTest.executable = os.path.abspath(sys.argv[1])
    return run(missing_tools)


def run(missing_tools):
    """The tests of this module's __main__: 77 (skipped) when
    missing_tools() names something."""
    missing = missing_tools()
    if missing:
        print(f"skipped: missing {', '.join(missing)}", file=sys.stderr)
        return 77
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
