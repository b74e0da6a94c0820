#include "calculator/design_font.h"

#include <fontconfig/fontconfig.h>

#include <QFont>

namespace {

// Whether fontconfig, as configured for this user, has a face that goes by
// `family` (any of a face's names: a Japanese face also has an English one).
// One pass over the installed faces' patterns, before Qt reads them all.
bool FontconfigHasFamily(const QString& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* faces = FcFontList(nullptr, pattern, objects);
  const bool has = faces != nullptr && faces->nfont > 0;
  if (faces != nullptr) FcFontSetDestroy(faces);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return has;
}

QString ChooseWindowFontFamily() {
  if (FontconfigHasFamily(kDesignFontName)) return kDesignFontName;
  if (FontconfigHasFamily(kStandInFontName)) return kStandInFontName;
  QFont::insertSubstitution(kDesignFontName, kStandInFontName);
  return kDesignFontName;
}

}  // namespace

const QString& WindowFontFamily() {
  static const QString family = ChooseWindowFontFamily();
  return family;
}
