#pragma once

#include <QString>
#include <QStringList>

// The program's own texts (accessible names, the display's menu) in the
// user's language, with Qt's texts in the same language. The texts as written
// are English; a catalogue translates them.

// Where catalogues are looked for, first to last: beside the executable (the
// build tree), then where an installation puts them, reached from the
// executable's folder and from the installation prefix.
QStringList CatalogueDirectories(const QString& executable_directory);

// Installs the catalogue of the first of `languages` (BCP 47 tags or POSIX
// names, as QLocale::uiLanguages gives them, most preferred first) that is
// English or has a catalogue of ours in one of `directories`, and Qt's own
// catalogue for that language when it is installed. A tag that names no
// language, or a catalogue that is missing or does not load, is passed
// over. Returns the language installed ("ja"), or an empty string for
// English, the texts as written.
QString InstallTranslations(const QStringList& languages, const QStringList& directories);

// Both of the above for this process: its executable and the languages that
// the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
QString InstallUserLanguage();
