#pragma once

// The desktop entry the calculator's windows belong to, named before the
// application object exists: Qt 6.11 registers the program with the desktop
// portal as the application starts and again when the name changes, which
// the portal refuses ("Connection already associated with an application
// ID"), and Qt logs the refusal at every start.
void NameDesktopEntry();

// What the calculator sets up in the application object before any of its
// windows exists: the stand-in for its design font, its texts in the user's
// language (the forms take their spoken names from them when they are
// built), and how a screen reader sees its windows and what their notices
// and error messages mean.
void PrepareApplication();
