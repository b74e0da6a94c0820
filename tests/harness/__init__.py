"""What the display tests, scripts and benchmarks run the calculator in: a
private X server and session bus (x11session), the accessibility buses
(a11y_buses), Orca's desktop (orca_desktop), Weston and the other Wayland
compositors (weston_session, desktops), and what finds and works the
program's windows and shares their layout (form1_layout, calculator_window,
atspi_client, input_scripts).

Importable once the tests folder is on the import path: CTest sets PYTHONPATH
to it, the scripts run by hand put it there themselves."""
