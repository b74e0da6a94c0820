#pragma once

#include <QString>

// The font the window is designed in (eight characters: "ＭＳ", a half-width
// space, "Ｐゴシック"), and the one that stands in for it where it is missing.
inline const QString kDesignFontName = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kStandInFontName = QStringLiteral("IPAPGothic");
