"""What a test sets up, undone at the end, the last made first."""

import contextlib
import shutil
import tempfile

from harness.waiting import witness


class Resources:
    """A context manager for what a test sets up: what _set_up() makes is
    undone at the end, or as soon as _set_up() fails, the last made first."""

    def __init__(self):
        self._undo = contextlib.ExitStack()

    def __enter__(self):
        try:
            self._set_up()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self._undo.close()
        return False

    def _set_up(self):
        raise NotImplementedError

    def _folder(self, prefix):
        """A new folder of this user's alone, removed at the end."""
        folder = tempfile.mkdtemp(prefix=prefix)
        self._undo.callback(shutil.rmtree, folder, ignore_errors=True)
        return folder

    def _enter(self, context):
        """`context` entered, and left at the end."""
        return self._undo.enter_context(context)

    def _at_exit(self, function, *args):
        self._undo.callback(function, *args)

    def _witness(self, name, describe):
        """`describe()` is told of every failed wait until the end."""
        self._enter(witness(name, describe))
