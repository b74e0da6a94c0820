"""Runs Orca with its debug log written line by line.

Usage: orca_line_buffered.py DEBUG-FILE STACKS-SIGNAL [ORCA-ARGS...]

Orca writes its debug file through Python's default buffer and never
flushes it, so a test that reads what Orca says while Orca runs would see
nothing. This opens the debug file line-buffered and then runs Orca's own
launcher unchanged. On the signal numbered STACKS-SIGNAL it writes where
each of its threads is to its standard error, for a test whose wait for
Orca failed.
"""

import builtins
import faulthandler
import runpy
import sys

ORCA = "/usr/bin/orca"

log = sys.argv[1]
real_open = builtins.open


def open_line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return real_open(file, mode, buffering=1, encoding="utf-8", errors="replace")
    return real_open(file, mode, *args, **kwargs)


builtins.open = open_line_buffered
faulthandler.register(int(sys.argv[2]), all_threads=True)
sys.argv = ["orca", "--debug-file", log] + sys.argv[3:]
runpy.run_path(ORCA, run_name="__main__")
