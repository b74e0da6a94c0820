"""Which input method a Qt program of the session takes: the one the
calculator chooses on mutter, to give a plain Qt peer set beside it, and
the one a running Qt program loaded."""

import os

# On mutter the calculator talks to IBus itself (ui/platform/ibus_on_mutter.cpp),
# each key answered before the next, as everywhere
# (ui/platform/ibus_keys_in_order.cpp); a Qt peer compared with it
# there is given the same, or the desktop's part in what is heard or how
# fast differs between the two.
ON_MUTTER = {"QT_IM_MODULE": "ibus", "IBUS_ENABLE_SYNC_MODE": "1"}


def loaded(pid):
    """The input method plugins that the Qt program `pid` loaded ("ibus",
    "compose", ...), or "the platform's own" where it loaded none."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        plugins = sorted({os.path.basename(line.split()[-1]) for line in maps
                          if "/platforminputcontexts/" in line})
    names = [name.removeprefix("lib").removesuffix("platforminputcontextplugin.so")
             for name in plugins]
    return ", ".join(names) or "the platform's own"
