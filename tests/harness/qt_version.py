"""The version of Qt that a program runs on."""

import os
import re
import subprocess

from harness.waiting import DEFAULT_TIMEOUT

CORE = re.compile(r"\s*libQt6Core\.so\.6 => (\S+)")
VERSIONED = re.compile(r"libQt6Core\.so\.(\d+)\.(\d+)\.(\d+)")


def of_program(executable):
    """(major, minor, patch) of the Qt core library that the dynamic loader
    finds for `executable`: Debian names the file by its full version."""
    listed = subprocess.run(["ldd", executable], capture_output=True, text=True, check=True,
                            timeout=DEFAULT_TIMEOUT).stdout
    for line in listed.splitlines():
        core = CORE.match(line)
        if core:
            found = VERSIONED.fullmatch(os.path.basename(os.path.realpath(core.group(1))))
            if found:
                return tuple(int(n) for n in found.groups())
    raise RuntimeError(f"no versioned libQt6Core.so.6 among {executable}'s libraries:\n{listed}")
