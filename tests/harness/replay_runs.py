"""dentaku-replay played on a session's display with a time-out: how each
run ended, what it printed, and for a run that hangs, gdb's backtraces of
its threads."""

import dataclasses
import os
import shutil
import subprocess
import time

from harness.waiting import DEFAULT_TIMEOUT


def replay_args(tool, script, platform="wayland"):
    # The tool reads the script's own options from its "#!" lines.
    return [tool, "--platform", platform, script]


def golden_cases(tool, folder, platform="wayland"):
    """(name, args, expected output) of each NAME.script in `folder` with
    its NAME.expected (tests/replay)."""
    cases = []
    for entry in sorted(os.listdir(folder)):
        if entry.endswith(".script"):
            script = os.path.join(folder, entry)
            with open(script[:-len(".script")] + ".expected", "rb") as f:
                cases.append((entry, replay_args(tool, script, platform), f.read()))
    return cases


@dataclasses.dataclass
class Run:
    status: int | None  # None: still running after the grace, then killed
    out: bytes
    err: bytes
    seconds: float
    stacks: str = ""  # a hang's backtraces, when gdb is there


def play(args, env, grace):
    """Runs `args` with `env`; a run still there `grace` seconds after its
    start is a hang."""
    started = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=grace)
    except subprocess.TimeoutExpired:
        stacks = backtraces(process.pid)
        process.kill()
        out, err = process.communicate()
        return Run(None, out, err, time.monotonic() - started, stacks)
    return Run(process.returncode, out, err, time.monotonic() - started)


def backtraces(pid):
    if shutil.which("gdb") is None:
        return ""
    done = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                          capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    return "\n".join(line for line in done.stdout.splitlines() if line.startswith(("#", "Thread")))


def first_difference(out, expected):
    """Where `out` first differs from `expected`, line by line; empty if not."""
    got, want = out.splitlines(), expected.splitlines()
    for number, (a, b) in enumerate(zip(got + [b"(end)"] * len(want), want + [b"(end)"] * len(got))):
        if a != b:
            return f"\n  line {number + 1}: {a.decode(errors='replace')!r}, " \
                   f"expected {b.decode(errors='replace')!r}"
    return ""
