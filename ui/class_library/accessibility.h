#pragma once

class QString;

// Tells Qt's accessibility how to present the program's windows to screen
// readers: a form as a window named by its caption (Qt would show a
// top-level widget as a mere filler) with its status bar of announcements,
// the display as a text read whole, and the notice dialog and the error box
// as alerts named by their caption, their message read once from the label
// that shows it and what it means (the gloss below) as their description.
void InstallAccessibleWindows();

// What a box's message means, in the user's language, for its description;
// empty where it needs none. Without one, a box has no description.
using MessageGloss = QString (*)(const QString& message);
void SetMessageGloss(MessageGloss gloss);
