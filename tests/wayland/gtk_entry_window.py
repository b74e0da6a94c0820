#!/usr/bin/env python3
"""A GTK 3 window with one text entry, focused, and nothing else: GNOME's
own kind of edit box, beside the calculator's display, for what the desktop
does with an input method. Usage: gtk_entry_window.py TITLE"""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(300, 80)
    entry = Gtk.Entry()
    window.add(entry)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    entry.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
