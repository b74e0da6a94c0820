#include "calculator/start_up.h"

#include <QGuiApplication>

#include "calculator/design_font.h"
#include "calculator/spoken_names.h"
#include "calculator/user_language.h"
#include "class_library/accessibility.h"

void NameDesktopEntry() {
  // Lets the desktop match the window with the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.dentaku.Dentaku"));
}

void PrepareApplication() {
  // The window font's family, chosen before any window asks for it.
  WindowFontFamily();
  InstallUserLanguage();
  InstallAccessibleWindows();
  SetMessageGloss(SpokenGloss);
}
