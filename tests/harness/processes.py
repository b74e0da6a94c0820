"""The processes a test starts: each in a process group of its own, ended
with the test, however the test ends; and a process table of their own for
programs that look for others of their kind (Orca)."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import time

from harness.waiting import DEFAULT_TIMEOUT, Timeout


def end_with_parent(signal_number=signal.SIGTERM):
    """In a child before exec: the child gets SIGTERM when its parent ends,
    however it ends (killed by a test runner's time limit too)."""
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal_number)


def killed_with_parent():
    """end_with_parent for a process table of its own: unshare ignores
    SIGTERM while it waits for its child, SIGKILL ends it and, through
    --kill-child, everything in the table."""
    end_with_parent(signal.SIGKILL)


def stop_process(process, grace=5.0):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait(timeout=grace)


class Programs:
    """The programs started for one test, each in a process group of its
    own; stop_all() ends them, the last started first."""

    def __init__(self):
        self._processes = []

    def start(self, args, env, log=subprocess.DEVNULL, **options):
        """Starts `args` with its output and errors to `log`."""
        options.setdefault("preexec_fn", end_with_parent)
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True, **options)
        self._processes.append(process)
        return process

    def stop(self, process):
        stop_process(process)
        if process in self._processes:
            self._processes.remove(process)

    def stop_all(self):
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()


def start_reporting(command, what, report, ended=RuntimeError, **options):
    """Starts a daemon that writes one line (its address, its display number)
    to a descriptor it is told of, and returns (process, that line).
    `command(fd)` is its command line with that descriptor in it. A daemon
    that ends first raises `ended`, one that stays silent Timeout; either is
    stopped."""
    read_end, write_end = os.pipe()
    process = None
    try:
        process = subprocess.Popen(
            command(write_end), pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=end_with_parent,
            **options)
        os.close(write_end)
        write_end = None
        line = b""
        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise Timeout(f"{what} did not report its {report}")
            chunk = os.read(read_end, 4096)
            if not chunk:
                raise ended(f"{what} ended before it reported its {report}")
            line += chunk
        return process, line.decode().strip()
    except BaseException:
        if process is not None:
            stop_process(process)
        raise
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)


class NoProcessTable(RuntimeError):
    """This machine gives no process table of their own to this user's programs."""


def in_own_process_table(args):
    """`args` run in a PID namespace of their own, with a /proc that shows
    only them: they see no other process of the user's (pgrep finds only
    what they started), though those outside see them. Ending the returned
    command's process group kills everything in it; start it with
    killed_with_parent so that it ends with a test that is killed. A user other than
    root gets a user namespace that maps only their own ids."""
    if shutil.which("unshare") is None:
        raise NoProcessTable("unshare (util-linux) is not installed")
    prefix = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.geteuid() != 0:
        prefix[1:1] = ["--user", f"--map-user={os.getuid()}", f"--map-group={os.getgid()}"]
    probe = subprocess.run(prefix + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise NoProcessTable(f"{' '.join(prefix)} failed: {probe.stderr.strip()}")
    return prefix + ["--"] + list(args)
