#pragma once

class QString;

// Tells Qt's accessibility how to present the program's windows to screen
// readers: a form as a window named by its caption (Qt would show a
// top-level widget as a mere filler) with its status bar of announcements,
// the display as a text read whole, and the notice dialog and the error box
// as alerts named by their caption, described by their message and what it
// means (the gloss below), the message read once.
void InstallAccessibleWindows();

// What a box's message means, in the user's language, said after it; empty
// where it needs none.
using MessageGloss = QString (*)(const QString& message);
void SetMessageGloss(MessageGloss gloss);

// A box's description. Where the label that shows the message describes the
// box (`label_describes`), screen readers read the description alone: the
// message, then its gloss. Else they read the label too: the gloss alone.
QString BoxDescription(const QString& message, const QString& gloss, bool label_describes);
