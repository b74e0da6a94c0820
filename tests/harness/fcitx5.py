"""Fcitx5, the input method a Plasma user takes for Japanese, as kwin runs
it: kwin starts it as its input method (Plasma's "virtual keyboard"
setting) and hands it the keys through Wayland's input method protocol,
and Qt and GTK programs compose through the compositor's text input. Its
settings are written into the session's configuration folder: one group
with a US keyboard and `engine`, active in every new input context.

Only the Python standard library and Debian's fcitx5.
"""

import os
import shutil

FCITX5 = "fcitx5"

PROFILE = """\
[Groups/0]
Name=Default
Default Layout=us
DefaultIM={engine}

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name={engine}
Layout=

[GroupOrder]
0=Default
"""

CONFIG = """\
[Behavior]
ActiveByDefault=True
ShareInputState=No
"""


def missing_tools():
    return [] if shutil.which(FCITX5) else [FCITX5]


def input_method(config_home, engine):
    """Writes Fcitx5's settings under `config_home`; the program for kwin's
    --inputmethod."""
    folder = os.path.join(config_home, "fcitx5")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "profile"), "w") as out:
        out.write(PROFILE.format(engine=engine))
    with open(os.path.join(folder, "config"), "w") as out:
        out.write(CONFIG)
    return shutil.which(FCITX5)
