#include "calculator/application_font_scope.h"

#include <QGuiApplication>

// QGuiApplication's own setter: QApplication's would also drop the fonts
// that the desktop's theme gives to classes of widgets.
ApplicationFontScope::ApplicationFontScope(const QFont& font)
    : former_(QGuiApplication::font()) {
  QGuiApplication::setFont(font);
}

ApplicationFontScope::~ApplicationFontScope() { QGuiApplication::setFont(former_); }
