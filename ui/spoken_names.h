#pragma once

#include <QString>

// What a screen reader says for the window's controls, in the user's
// language: the keys' captions are symbols that speech renders poorly.

// The key's accessible name: its digit for a digit key, a word for the
// others ("Plus" for "+").
QString SpokenKeyName(const QString& caption);
// A short note of what the key does; empty where its name says it all.
QString SpokenKeyDescription(const QString& caption);

QString SpokenDisplayName();
QString SpokenDisplayDescription();
