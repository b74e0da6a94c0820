"""Bounded waits, and what a test saw when one ran out.

A condition is polled until it holds or its time runs out. The time-outs
are for a machine that is busy with other work: a wait that is met returns
at once, so only a failing test pays for them. When one runs out, every
witness that is open (the X server, the compositor, the program, Orca)
adds what it sees to the failure: its windows, its accessibility tree, the
last lines of its log, a screenshot and where it was saved.
"""

import contextlib
import os
import sys
import tempfile
import time

DEFAULT_TIMEOUT = 60.0

# Lines of a log that a failure shows.
LOG_TAIL = 25

_witnesses = []


class Timeout(AssertionError):
    pass


def wait_until(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls `condition` until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:g} s waiting for {what}{testimony()}")
        time.sleep(interval)


@contextlib.contextmanager
def witness(name, describe):
    """While open, `describe()` (a text) is part of every failed wait's report."""
    entry = (name, describe)
    _witnesses.append(entry)
    try:
        yield
    finally:
        _witnesses.remove(entry)


def testimony():
    """What the open witnesses see, newest first; empty when none is open."""
    parts = []
    for name, describe in reversed(_witnesses):
        try:
            text = describe()
        except Exception as error:  # a witness that cannot look says why
            text = f"(could not look: {error!r})"
        parts.append(f"--- {name} ---\n{text.rstrip()}")
    return "\n" + "\n".join(parts) if parts else ""


def output_folder():
    """Where failures keep their screenshots: DENTAKU_TEST_OUTPUT (the build
    tree's test-output folder under CTest), else a folder under the temporary
    directory."""
    folder = os.environ.get("DENTAKU_TEST_OUTPUT") or os.path.join(
        tempfile.gettempdir(), "dentaku-test-output")
    os.makedirs(folder, exist_ok=True)
    return folder


def output_path(what, suffix):
    """A new file name in output_folder() for `what` of this test process."""
    test = os.path.splitext(os.path.basename(sys.argv[0]))[0] or "python"
    return os.path.join(output_folder(), f"{test}-{os.getpid()}-{time.time_ns()}-{what}{suffix}")


def log_tail(path_or_file, lines=LOG_TAIL):
    """The last `lines` lines of a log: a path, or an open file that a child
    writes to (read without moving the offset the child shares)."""
    if isinstance(path_or_file, str):
        try:
            with open(path_or_file, "rb") as log:
                data = log.read()
        except OSError as error:
            return f"(no log: {error})"
    else:
        fd = path_or_file.fileno()
        data = os.pread(fd, os.fstat(fd).st_size, 0)
    text = data.decode(errors="replace").rstrip().splitlines()
    return "\n".join(text[-lines:]) if text else "(empty)"
