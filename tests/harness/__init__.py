"""What the display tests, scripts and benchmarks run the calculator in: a
private X server (x_server), a session bus (session_bus), the accessibility
buses (a11y_buses), Orca's desktop (orca_desktop), Weston and the other Wayland
compositors (weston_session, desktops), and what finds and works the
program's windows and shares their layout (form1_layout, calculator_window,
atspi_client, input_scripts), what the program printed (program_output) and
replays with a time-out (replay_runs). Beneath them: waiting for a condition
and telling what was seen when it did not come (waiting), the processes a test
starts and a process table of their own (processes), what a test holds and
gives back (resources), and screenshots (image).

Importable once the tests folder is on the import path: CTest sets PYTHONPATH
to it, the scripts run by hand find it through the links scripts/harness and
bench/harness."""
