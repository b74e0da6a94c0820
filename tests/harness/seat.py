"""Keys as the tests' seats send them, by the names xdotool and Orca give
them: "shift+Tab" holds Shift down while Tab goes down and up; "+" alone is
the key of that character."""

MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L"}


def strokes(name):
    """(key, pressed) in the order a keyboard sends them for `name`."""
    *modifiers, last = name.split("+") if len(name) > 1 else [name]
    held = [MODIFIERS[modifier] for modifier in modifiers]
    return ([(key, True) for key in held] + [(last, True), (last, False)] +
            [(key, False) for key in reversed(held)])


def presses(names):
    """The keys pressed, in order, for the key names `names`."""
    return [key for name in names for key, pressed in strokes(name) if pressed]
