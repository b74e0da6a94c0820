#include "calculator/application_font_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

// QGuiApplication's own setter: QApplication's would also drop the fonts
// that the desktop's theme gives to classes of widgets.
ApplicationFontScope::ApplicationFontScope(const QFont& font) : former_(QGuiApplication::font()) {
  QGuiApplication::setFont(font);
}

// Qt tells windows not yet shown of the change by posted events: they are
// delivered here, so that every widget built in the scope takes its font
// from its parent again at once, as if the application's font had never
// changed, not at some later turn of the event loop.
ApplicationFontScope::~ApplicationFontScope() {
  QGuiApplication::setFont(former_);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
}
