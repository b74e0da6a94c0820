#pragma once

// Tells Qt's accessibility how to present the program's windows to screen
// readers: a form as a window named by its caption (Qt would show a
// top-level widget as a mere filler), the notice dialog and the error box as
// alerts whose text is their description.
void InstallAccessibleWindows();
