"""The private display server of the start-up benchmark, with a command
run on it: the benchmark's driver (bench_startup) launches the programs there
and watches for their windows with observers of its own.

Usage: python3 -m harness.startup_screen [--screen x11|weston|sway] [--accessibility]
                                         -- COMMAND [ARGS...]

  x11     Xvfb at 1024x768, 96 pixels per inch;
  weston  Weston's X11 backend nested in an Xvfb, an output of 1024x768,
          every request of its clients in its log;
  sway    sway nested in an Xvfb, an output of 1024x768, drawing the windows'
          borders and title bars as on a desktop.

Each has a private session bus, as a desktop has; with --accessibility, one
where the accessibility bus and its registry answer (a11y_buses), as under
a screen reader. The command gets this
process's environment with the screen's put in: DISPLAY, or WAYLAND_DISPLAY
and XDG_RUNTIME_DIR, the session bus, and for a compositor
HARNESS_COMPOSITOR_LOG (the path of its log, which it writes as things
happen) and for sway SWAYSOCK (its IPC socket). Its exit status is the
command's.
"""

import argparse
import contextlib
import os
import signal
import subprocess
import sys

from harness import a11y_buses, desktops, weston_session, session_bus, x_server

PROGRAM = "startup_screen"
SCREENS = ("x11", "weston", "sway")
WIDTH, HEIGHT = 1024, 768


def missing_tools(screen):
    if screen == "weston":
        return weston_session.missing_tools("x11")
    if screen == "sway":
        return desktops.missing_tools("sway")
    return [tool for tool in x_server.missing_tools() if tool in ("Xvfb", "dbus-daemon")]


def open_screen(screen):
    if screen == "weston":
        return weston_session.Weston("x11", WIDTH, HEIGHT, logger_scopes="log,proto")
    if screen == "sway":
        # On the tests' private bus, with no activatable services, as the
        # other screens have: nothing is started on demand in the middle of a launch.
        return desktops.Sway(WIDTH, HEIGHT, decorated=True,
                             bus_config=session_bus.SESSION_BUS_CONFIG)
    return x_server.XServer(WIDTH, HEIGHT, dpi=96)


def command_env(screen, session):
    """This process's environment with the screen's put in; the command
    chooses the programs' Qt settings and locale itself."""
    if screen == "x11":
        return session.display_env()
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR",
                        "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")}
    env.update(WAYLAND_DISPLAY=session.socket, XDG_RUNTIME_DIR=session.client_dir,
               DBUS_SESSION_BUS_ADDRESS=session.bus.address,
               HARNESS_COMPOSITOR_LOG=session.log_path)
    if screen == "sway":
        env["SWAYSOCK"] = session.ipc_socket
    return env


def main():
    parser = argparse.ArgumentParser(prog=f"python3 -m harness.{PROGRAM}",
                                     description=__doc__.split("\n\n")[0])
    parser.add_argument("--screen", choices=SCREENS, default="x11")
    parser.add_argument("--accessibility", action="store_true")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    missing = missing_tools(options.screen)
    if options.accessibility:
        missing += a11y_buses.missing_tools()
    if missing:
        print(f"{PROGRAM}: missing {' '.join(missing)}", file=sys.stderr)
        return 2
    with open_screen(options.screen) as session, contextlib.ExitStack() as more:
        env = command_env(options.screen, session)
        if options.accessibility:
            x = session if options.screen == "x11" else session.x
            env = more.enter_context(a11y_buses.AccessibilityBuses(x.display)).env(env)
        done = subprocess.run(options.command, env=env)
        if done.returncode != 0 and options.screen != "x11":
            print(f"{PROGRAM}: {options.command[0]} ended with {done.returncode}; "
                  f"{session.name}'s log ends:\n{session.log()[-2000:]}", file=sys.stderr)
        return done.returncode


if __name__ == "__main__":
    sys.exit(main())
