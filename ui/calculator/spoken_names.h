#pragma once

#include <QString>

#include "calc/engine/keys.h"

// What a screen reader says for the window's controls, in the user's
// language: the keys' captions are symbols that speech renders poorly.

// The key's accessible name: its digit for a digit key, a word for the
// others ("Plus" for "+").
QString SpokenKeyName(calc::Key key);
// A short note of what the key does; empty where its name says it all.
QString SpokenKeyDescription(calc::Key key);

// What the window is, beside its caption "Form1".
QString SpokenWindowDescription();

QString SpokenDisplayName();
QString SpokenDisplayDescription();

// What a notice or an error message of the calculator means, in the user's
// language, for a user who does not read the Japanese that the box shows
// (`shown`, with or without the error box's closing period). Empty for a
// text that needs none: any other text, and every text when the user's
// language is Japanese (the catalogue then gives the text as it is).
QString SpokenGloss(const QString& shown);
