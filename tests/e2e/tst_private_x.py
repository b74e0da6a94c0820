#!/usr/bin/env python3
"""The tests' own private X servers accept every client, also while others
come and go.

The display tests poll with short-lived clients (xwininfo, xprop, xdotool)
while they start the calculator. An X server that resets when its last
client leaves drops, in that reset, every client it has accepted but not yet
set up: about one program start in ten then failed with "could not connect
to display" (or a window that never came). Both ways the tests get one are
checked: x_server's XServer in the test's own process, and run_on_x, which
runs a command on one.

Usage: tst_private_x.py
"""

import os
import subprocess
import sys

from harness import processes
from harness import waiting
from harness import x_server

# Each connection that meets a reset fails; at one in ten or more, 200 tries
# all passing by luck is out of the question.
CONNECTIONS = 200

# A client that comes and goes as fast as it can, as the tests' polling does.
CHURN = "while :; do xwininfo -root >/dev/null 2>&1; done"


def failed_connections(env):
    """How many of CONNECTIONS clients, each started while the churn runs,
    could not connect to the display that `env` names."""
    churn = subprocess.Popen(["sh", "-c", CHURN], env=env, start_new_session=True)
    try:
        failed = 0
        for _ in range(CONNECTIONS):
            done = subprocess.run(["xprop", "-root", "_NET_WM_NAME"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=waiting.DEFAULT_TIMEOUT)
            failed += done.returncode != 0
        return failed
    finally:
        processes.stop_process(churn)


def report(server, failed):
    print(f"{server}: {failed} of {CONNECTIONS} clients could not connect")
    return failed == 0


def main():
    if sys.argv[1:] == ["--on-display"]:  # run by run_on_x
        return 0 if report("run_on_x", failed_connections(dict(os.environ))) else 1
    if len(sys.argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    missing = x_server.missing_tools()
    if missing:
        print(f"missing: {', '.join(missing)}", file=sys.stderr)
        return 1
    with x_server.XServer() as server:
        python_server_ok = report("x_server.XServer", failed_connections(server.env()))
    run_on_x_ok = subprocess.run([sys.executable, "-m", "harness.run_on_x", "--",
                                  sys.executable, os.path.abspath(__file__),
                                  "--on-display"]).returncode == 0
    return 0 if python_server_ok and run_on_x_ok else 1


if __name__ == "__main__":
    sys.exit(main())
