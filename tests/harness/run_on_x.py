"""Runs a command on a private X server (x_server's XServer: Xvfb on a
display of its own, with a private session bus) and stops both after it.

Usage: python3 -m harness.run_on_x -- COMMAND [ARGS...]

The command gets this process's environment with only DISPLAY and
DBUS_SESSION_BUS_ADDRESS put in; the Qt settings a test gives stay as given.
The server keeps Xvfb's own resolution. Its exit status is the command's.
"""

import argparse
import signal
import subprocess
import sys
import time

from harness.x_server import XServer, missing_tools

PROGRAM = "run_on_x"


def main():
    parser = argparse.ArgumentParser(prog=PROGRAM, description=__doc__.split("\n\n")[0])
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    # A test runner's time limit ends this with SIGTERM: the server and the
    # bus are stopped then too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    missing = [tool for tool in missing_tools() if tool in ("Xvfb", "dbus-daemon")]
    if missing:
        print(f"{PROGRAM}: missing {' '.join(missing)}", file=sys.stderr)
        return 2
    with XServer() as server:
        started = time.monotonic()
        done = subprocess.run(options.command, env=server.display_env())
        if done.returncode != 0:
            print(f"{PROGRAM}: {options.command[0]} ended with {done.returncode} after "
                  f"{time.monotonic() - started:.1f} s on {server.display}", file=sys.stderr)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
