"""What a program under test prints, kept for a failure's cause."""

import os
import shutil
import sys
import tempfile


class ProgramOutput:
    """A file for a program's output and errors (`file`, to pass as a
    program's log) in a folder of the test's own (`folder`, for the
    program's other files). show() prints what it holds to the test's
    standard error; as a context manager it does so when the block fails,
    and removes the folder either way."""

    def __init__(self, prefix="dentaku-"):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.file = open(os.path.join(self.folder, "dentaku.log"), "w+")

    def show(self):
        self.file.seek(0)
        output = self.file.read().strip()
        if output:
            print(f"\n--- the calculator's output:\n{output}", file=sys.stderr)

    def close(self):
        self.file.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, *exc):
        if exc_type is not None:
            self.show()
        self.close()
        return False
