#pragma once

#include <QString>

// The font the window is designed in (eight characters: "ＭＳ", a half-width
// space, "Ｐゴシック"), and the one that stands in for it where it is missing.
inline const QString kDesignFontName = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kStandInFontName = QStringLiteral("IPAPGothic");

// The family the window's fonts ask for, chosen once, at the first call: the
// design font where fontconfig has a face of that name, else the stand-in
// where it has that. Asking Qt for a family it lacks makes it sort every
// installed face for fallbacks before it takes a substitute; asking for the
// stand-in by its own name draws the same glyphs without that. Where neither
// is installed, the design name with the stand-in as its substitute, as Qt
// resolves that.
const QString& WindowFontFamily();
