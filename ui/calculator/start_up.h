#pragma once

// What the calculator sets up in the application object before any of its
// windows exists: the stand-in for its design font, its texts in the user's
// language (the forms take their spoken names from them when they are
// built), the desktop entry its window belongs to, and how a screen reader
// sees its windows and what their notices and error messages mean.
void PrepareApplication();
