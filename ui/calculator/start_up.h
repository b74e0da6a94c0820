#pragma once

// The desktop entry the calculator's windows belong to, named before the
// application object exists: Qt 6.11 registers the program under it with
// the desktop portal as the application object is made (with no name by
// then, only later, from the event loop). It registers again whenever the
// portal comes onto the bus, and the portal refuses that ("Connection
// already associated with an application ID"), logged as a warning, if the
// program's own first call is what started the portal; on a desktop the
// portal runs before any program the user starts.
void NameDesktopEntry();

// What the calculator sets up in the application object before any of its
// windows exists: the stand-in for its design font, its texts in the user's
// language (the forms take their spoken names from them when they are
// built), and how a screen reader sees its windows and what their notices
// and error messages mean.
void PrepareApplication();
