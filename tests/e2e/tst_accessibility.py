#!/usr/bin/env python3
"""The calculator as a screen reader finds it, over AT-SPI.

Usage: tst_accessibility.py PATH-TO-DENTAKU [--table]

On a private Xvfb with a private session bus and accessibility bus (see
a11y_buses.py), runs the calculator under C.UTF-8 and under ja_JP.UTF-8 and
reads it as Orca would, through AT-SPI (python3-gi, gir1.2-atspi-2.0): the
window a frame named "Form1" and described as a calculator, the display a
text control with a name of its own and the display's text as its text in
one run of attributes, a key's change of the display announced by a
notification in a hidden status bar, the keys named in words in the
locale's language, the zero-divisor notice an alert whose text can be read,
and every focus move (a click, Tab, an arrow key, the focus going back to the
display after an operator key or a box) reported as a focus event.
--table prints the roles and names found, for the documentation.
"""

import contextlib
import os
import sys
import unittest

from harness.a11y_buses import AccessibilityBuses, missing_tools as missing_bus_tools
from harness import atspi_client
from harness.atspi_client import descendants, pump, wait_for
from harness.form1_layout import RECTS
from harness.program_output import ProgramOutput
from harness import processes
from harness import x_server
from harness.x_server import XServer

# Filled in by main() once the buses are up: the Atspi module and GLib.
Atspi = None
GLib = None

# The names a screen reader should find, by locale: the display, then the
# keys by caption. The digit keys are named by their digit in both.
DIGITS = {d: d for d in "0123456789"}
EXPECTED = {
    "C.UTF-8": dict(DIGITS, display="Display", **{
        "+": "Plus", "-": "Minus", "×": "Times", "÷": "Divided by", "=": "Equals",
        "AC": "All clear", ".": "Decimal point"}),
    "ja_JP.UTF-8": dict(DIGITS, display="表示", **{
        "+": "たす", "-": "ひく", "×": "かける", "÷": "わる", "=": "イコール",
        "AC": "オールクリア", ".": "小数点"}),
}
# The original calculator's texts, the same in every locale.
NOTICE_AFTER_EQUALS = "出ないよ？"
NOTICE_OK = "OK"
# By locale: what the window is, and what the notice after "=" means (none
# where the user reads the notice's own language).
WINDOW_DESCRIPTION = {"C.UTF-8": "Calculator", "ja_JP.UTF-8": "電卓"}
NOTICE_GLOSS = {"C.UTF-8": "No result comes out? Cannot divide by zero.", "ja_JP.UTF-8": ""}

TABLE = []  # (locale, what, role, name, description) for --table


class Session:
    """One run of the calculator under `locale`, with the focus events that
    AT-SPI reported since it started."""

    def __init__(self, server, buses, executable, locale, log, extra_env=None):
        self.server, self.locale = server, locale
        env = buses.env(server.env())
        for name in ("LANGUAGE", "LC_MESSAGES", "LANG"):
            env.pop(name, None)
        env["LC_ALL"] = locale
        env.update(extra_env or {})
        self.process = server.start([executable], log, env)
        self.focused = []  # names of the objects that gained the focus, in order
        self.listener = Atspi.EventListener.new(self._on_focus)
        self.listener.register("object:state-changed:focused")
        try:
            self.window_id, self.geometry = server.wait_for_window("Form1")
            self.application = wait_for(self._application, "the calculator on the AT-SPI bus")
            self.frame = wait_for(self._frame, 'a frame "Form1" in the calculator')
        except BaseException:
            self.close()
            raise

    def close(self):
        self.listener.deregister("object:state-changed:focused")
        processes.stop_process(self.process)

    def _on_focus(self, event):
        if event.detail1 == 1 and event.source is not None:
            try:
                self.focused.append(event.source.get_name())
            except GLib.Error:
                pass  # gone already

    def _application(self):
        return atspi_client.application_of(self.process.pid)

    def _frame(self):
        return atspi_client.frame_of(self.application)

    def controls(self):
        """{name: accessible} of the frame's descendants."""
        return {node.get_name(): node for node in descendants(self.frame)}

    def click(self, caption):
        left, top, width, height = RECTS[caption]
        self.server.click(self.geometry.x + left + width // 2,
                          self.geometry.y + top + height // 2)

    def focus_moves_to(self, name, action):
        """Does `action` and waits until AT-SPI reports the focus on `name`;
        returns the names focused meanwhile."""
        start = len(self.focused)
        action()
        wait_for(lambda: name in self.focused[start:],
                 f'a focus event on "{name}" (got {self.focused[start:]})')
        pump(0.2)  # a further move that would follow belongs to this action too
        return self.focused[start:]

    def alerts(self):
        return atspi_client.alerts_of(self.application)


def read_of_box(alert, message):
    """What a screen reader reads of a box that shows `message`: its
    description alone where the label that shows the message says that it
    describes the box (Qt 6.8 and later), else that label and then the
    description."""
    labels = [n for n in descendants(alert) if n.get_name() == message]
    if len(labels) != 1:
        raise AssertionError(f"{len(labels)} labels show {message!r}")
    described = [target for relation in labels[0].get_relation_set()
                 if relation.get_relation_type() == Atspi.RelationType.DESCRIPTION_FOR
                 for target in (relation.get_target(i) for i in range(relation.get_n_targets()))]
    if described and [(t.get_role(), t.get_name()) for t in described] != \
            [(alert.get_role(), alert.get_name())]:
        raise AssertionError(f"the label describes {described}, not the box")
    parts = [alert.get_description()] if described else [message, alert.get_description()]
    return " ".join(part for part in parts if part)


def read_once(message, gloss):
    """The message read once, then the gloss."""
    return f"{message} {gloss}" if gloss else message


class AccessibilityTest(unittest.TestCase):
    executable = None
    server = buses = log = None

    @classmethod
    def setUpClass(cls):
        cls.output = ProgramOutput("dentaku-a11y-")
        cls.log = cls.output.file

    @classmethod
    def tearDownClass(cls):
        cls.output.show()
        cls.output.close()

    @contextlib.contextmanager
    def running_in(self, locale, extra_env=None):
        """The calculator under `locale`, stopped when the block ends, so
        that the next one is alone on the screen even after a failure."""
        session = Session(self.server, self.buses, self.executable, locale, self.log, extra_env)
        try:
            yield session
        finally:
            session.close()

    def check_tree(self, locale):
        with self.running_in(locale) as session:
            self.check_tree_of(session, locale)

    def check_tree_of(self, session, locale):
        expected = EXPECTED[locale]
        frame = session.frame
        self.assertEqual(frame.get_description(), WINDOW_DESCRIPTION[locale])
        TABLE.append((locale, "window", frame.get_role_name(), frame.get_name(),
                      frame.get_description()))
        controls = session.controls()
        display = controls.get(expected["display"])
        self.assertIsNotNone(display, f"no control named {expected['display']!r}: "
                                      f"{sorted(controls)}")
        self.assertEqual(display.get_role(), Atspi.Role.TEXT)
        self.assertTrue(display.get_state_set().contains(Atspi.StateType.EDITABLE))
        # One line, as GTK's entry says of itself: Orca 51 speaks by itself
        # what Return inserts into an edit that does not say so.
        self.assertTrue(display.get_state_set().contains(Atspi.StateType.SINGLE_LINE))
        TABLE.append((locale, "display", display.get_role_name(), display.get_name(),
                      display.get_description()))
        for caption in ["+", "-", "×", "÷", "=", "AC", ".", *"0123456789"]:
            key = controls.get(expected[caption])
            self.assertIsNotNone(key, f"key {caption!r}: no control named "
                                      f"{expected[caption]!r}: {sorted(controls)}")
            self.assertEqual(key.get_role(), Atspi.Role.PUSH_BUTTON, caption)
            self.assertFalse(key.get_state_set().contains(Atspi.StateType.SINGLE_LINE), caption)
            TABLE.append((locale, f'key "{caption}"', key.get_role_name(), key.get_name(),
                          key.get_description()))
        # Every key has its own name: 17 keys and the display.
        named = [n for n in controls if n in expected.values()]
        self.assertEqual(len(named), 18, sorted(controls))

        # The display's text, read as text, one run of attributes over all
        # of it (a screen reader reads the text by its runs).
        shown = []
        listener = Atspi.EventListener.new(
            lambda e: shown.append(e.source) if e.detail1 == 1 and e.source else None)
        listener.register("object:state-changed:showing")
        try:
            session.click("1")
            session.click("2")
            wait_for(lambda: Atspi.Text.get_text(display, 0, -1) == "12",
                     "the display reading 12")
            for offset in (0, 1):
                _, start, end = Atspi.Text.get_attribute_run(display, offset, False)
                self.assertEqual((start, end), (0, 2), f"the run at {offset}")
            # No key offers a key binding of its actions, the focused "2",
            # drawn as the default button, among them: a screen reader would
            # read one as the key's mnemonic.
            for caption in ["+", "-", "×", "÷", "=", "AC", ".", *"0123456789"]:
                key = controls[expected[caption]]
                bindings = [Atspi.Action.get_key_binding(key, i)
                            for i in range(Atspi.Action.get_n_actions(key))]
                self.assertTrue(bindings, caption)
                self.assertEqual(bindings, [""] * len(bindings), caption)
            # The focus stays on the key: the new text is announced from the
            # window's hidden status bar, nowhere on the screen.
            notification = wait_for(
                lambda: next((n for n in shown if n.get_name() == "12"), None),
                "the display's 12 announced")
            self.assertEqual(notification.get_role(), Atspi.Role.NOTIFICATION)
            self.assertEqual(notification.get_parent().get_role(), Atspi.Role.STATUS_BAR)
            self.assertEqual(notification.get_parent().get_parent().get_name(), "Form1")
            for hidden in (notification, notification.get_parent()):
                self.assertFalse(hidden.get_state_set().contains(Atspi.StateType.SHOWING))
        finally:
            listener.deregister("object:state-changed:showing")

    def test_roles_names_and_text_in_english(self):
        self.check_tree("C.UTF-8")

    def test_roles_names_and_text_in_japanese(self):
        self.check_tree("ja_JP.UTF-8")

    def test_focus_moves_are_reported(self):
        for locale in EXPECTED:
            with self.subTest(locale=locale), self.running_in(locale) as session:
                names = EXPECTED[locale]
                # The display has the focus at the start; a click takes it
                # to the key. (The start-up focus may be reported late, or
                # not at all when Qt's bridge joined the bus after it.)
                pump(0.2)
                moved = session.focus_moves_to(names["7"], lambda: session.click("7"))
                self.assertEqual(moved[-1], names["7"])
                self.assertLessEqual(set(moved), {names["display"], names["7"]})
                # An operator key gives it back to the display.
                moved = session.focus_moves_to(names["display"], lambda: session.click("+"))
                self.assertEqual(moved, [names["+"], names["display"]])
                # Tab from the display goes to "+", an arrow to the next key.
                self.assertEqual(session.focus_moves_to(names["+"],
                                                        lambda: self.server.keys("Tab")),
                                 [names["+"]])
                self.assertEqual(session.focus_moves_to(names["="],
                                                        lambda: self.server.keys("Right")),
                                 [names["="]])
                # Shift+Tab back, and AC's own return to the display.
                self.assertEqual(session.focus_moves_to(names["+"],
                                                        lambda: self.server.keys("shift+Tab")),
                                 [names["+"]])
                moved = session.focus_moves_to(names["display"], lambda: session.click("AC"))
                self.assertEqual(moved, [names["AC"], names["display"]])

    def test_zero_divisor_notice_is_read(self):
        for locale in EXPECTED:
            with self.subTest(locale=locale), self.running_in(locale) as session:
                for caption in ["1", "÷", "0"]:
                    session.click(caption)
                session.click("=")
                alert = wait_for(lambda: next(iter(session.alerts()), None),
                                 "the notice on the AT-SPI bus")
                self.assertEqual(alert.get_role(), Atspi.Role.ALERT)
                self.assertEqual(read_of_box(alert, NOTICE_AFTER_EQUALS),
                                 read_once(NOTICE_AFTER_EQUALS, NOTICE_GLOSS[locale]))
                descendants_read = descendants(alert)
                texts = [n.get_name() for n in descendants_read]
                self.assertEqual(texts.count(NOTICE_AFTER_EQUALS), 1, texts)
                self.assertIn(NOTICE_OK, texts)
                TABLE.append((locale, "notice", alert.get_role_name(), alert.get_name(),
                              alert.get_description()))
                # Closed, the focus is back on "=", and reported so.
                names = EXPECTED[locale]
                session.focus_moves_to(names["="], lambda: self.server.keys("Return"))
                wait_for(lambda: not session.alerts(), "the notice to go")
                # A screen reader goes on asking about the closed notice's
                # objects; the calculator's log says nothing of it (the
                # bridge has logged before its reply). Qt 6.4's bridge logs
                # its miss only as a debug message, hidden; Qt 6.8's warns.
                misses = self.bridge_misses()
                for gone in (alert, *descendants_read):
                    gone.clear_cache()
                    with self.assertRaises(GLib.Error):
                        gone.get_role()
                self.assertEqual(self.bridge_misses(), misses)

    def test_error_box_is_read(self):
        with self.running_in("ja_JP.UTF-8") as session:
            self.check_error_box(session)

    def check_error_box(self, session):
        display = session.controls()[EXPECTED["ja_JP.UTF-8"]["display"]]
        session.click("AC")
        self.server.click(*self._at(session, "display"))
        self.server.type("abc")
        wait_for(lambda: Atspi.Text.get_text(display, 0, -1) == "abc", "the display reading abc")
        session.click("=")
        alert = wait_for(lambda: next(iter(session.alerts()), None),
                         "the error box on the AT-SPI bus")
        self.assertEqual(alert.get_role(), Atspi.Role.ALERT)
        # In Japanese the message needs no gloss.
        message = "'abc' は浮動小数点数ではありません."
        self.assertEqual(read_of_box(alert, message), read_once(message, ""))
        texts = [n.get_name() for n in descendants(alert)]
        self.assertIn("'abc' は浮動小数点数ではありません.", texts)
        self.assertIn(NOTICE_OK, texts)
        TABLE.append(("ja_JP.UTF-8", "error box", alert.get_role_name(), alert.get_name(),
                      alert.get_description()))
        self.server.keys("Return")
        wait_for(lambda: not session.alerts(), "the error box to go")

    def test_single_line_is_all_the_workaround_adds(self):
        """Qt's bridge says of no line edit that it is single-line: with the
        workarounds off the display is not (single_line_edits.h), and every
        object, the display too, is otherwise in the very states it is in
        with them on, the display focused as the window comes."""
        states = {}
        for off in (False, True):
            with self.running_in("C.UTF-8", {"DENTAKU_WITHOUT_QT_WORKAROUNDS": "1"} if off
                                 else {}) as session:
                controls = session.controls()
                display = controls[EXPECTED["C.UTF-8"]["display"]]

                def now(node):
                    node.clear_cache()  # the states as the program gives them now
                    return set(node.get_state_set().get_states())
                wait_for(lambda: Atspi.StateType.FOCUSED in now(display), "the display focused")
                states[off] = {name: now(node) for name, node in controls.items()}
        display = EXPECTED["C.UTF-8"]["display"]
        # A Qt whose bridge says it itself needs the workaround no more, and
        # the workaround must then change nothing at all.
        if Atspi.StateType.SINGLE_LINE not in states[True][display]:
            self.assertEqual(states[False][display] - states[True][display],
                             {Atspi.StateType.SINGLE_LINE})
            states[False][display].discard(Atspi.StateType.SINGLE_LINE)
        self.assertEqual(states[False], states[True])

    def bridge_misses(self):
        """How many times the calculators' output says that Qt's bridge
        found no object for a question (read without moving the offset
        the calculators write at)."""
        output = os.pread(self.log.fileno(), os.fstat(self.log.fileno()).st_size, 0)
        return output.count(b"Could not find accessible on path")

    def test_input_method_commit_is_announced(self):
        """What an input method commits into the display is spoken once
        a commit, though the focus stays on the display: Qt's compose input
        method commits each composed character."""
        with self.running_in("C.UTF-8", {"QT_IM_MODULE": "compose"}) as session:
            display = session.controls()[EXPECTED["C.UTF-8"]["display"]]
            shown = []
            listener = Atspi.EventListener.new(
                lambda e: shown.append(e.source.get_name())
                if e.detail1 == 1 and e.source
                and e.source.get_role() == Atspi.Role.NOTIFICATION else None)
            listener.register("object:state-changed:showing")
            try:
                # The display has the focus from the start; a click keeps it there.
                self.server.click(*self._at(session, "display"))
                for keys, text in ((("Multi_key", "plus", "minus"), "±"),
                                   (("Multi_key", "x", "x"), "±×")):
                    self.server.keys(*keys)
                    wait_for(lambda: text in shown, f"the display's {text} announced "
                                                    f"(announced: {shown})")
                    self.assertEqual(Atspi.Text.get_text(display, 0, -1), text)
                # The next commit's announcement came after this one's: each
                # was made once.
                self.assertEqual(shown, ["±", "±×"])
            finally:
                listener.deregister("object:state-changed:showing")

    @staticmethod
    def _at(session, caption):
        left, top, width, height = RECTS[caption]
        return session.geometry.x + left + width // 2, session.geometry.y + top + height // 2


def main():
    args = [a for a in sys.argv[1:] if a != "--table"]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    AccessibilityTest.executable = os.path.abspath(args[0])
    missing = x_server.missing_tools() + missing_bus_tools()
    if missing:
        print(f"missing: {', '.join(missing)}", file=sys.stderr)
        return 1
    global Atspi, GLib
    with XServer() as server, AccessibilityBuses(server.display) as buses:
        # The test reads the tree over the same private buses.
        Atspi, GLib = atspi_client.connect(buses)
        AccessibilityTest.server, AccessibilityTest.buses = server, buses
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
        Atspi.exit()
    if "--table" in sys.argv:
        for row in TABLE:
            print(" | ".join(row))
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
