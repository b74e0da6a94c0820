#pragma once

class TForm1;

// The main window, while it exists; null when its construction failed.
extern TForm1* Form1;

// The program proper, run once the application object exists: creates the
// main window and runs the event loop until it is closed. An error on the way
// is shown in the error box. Always returns 0.
int WinMain();
