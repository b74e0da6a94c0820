"""The real Orca on KDE Plasma's kwin_wayland (plasma_session.py), the
screen reader turned on as Plasma's accessibility settings turn it on
(orca_wayland.py says how Orca runs there)."""

from harness import orca_wayland
from harness.plasma_session import PlasmaSession
from harness.plasma_session import missing_tools as missing_session_tools


def missing_tools():
    return orca_wayland.missing_tools(missing_session_tools())


class OrcaOnPlasma(orca_wayland.OrcaOnWayland):
    """Orca on a Plasma session of its own."""

    def __init__(self, locale, input_method=None):
        super().__init__(locale, PlasmaSession(input_method=input_method))

    def before_orca(self):
        self.session.screen_reader_on()
