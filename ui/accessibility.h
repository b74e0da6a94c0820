#pragma once

// Tells Qt's accessibility how to present the program's windows to screen
// readers: a form as a window named by its caption (Qt would show a
// top-level widget as a mere filler) with its status bar of announcements,
// the display as a text read whole, and the notice dialog and the error box
// as alerts named by their caption, their message read once from the label
// that shows it and, for a user who does not read Japanese, what it means as
// their description.
void InstallAccessibleWindows();
