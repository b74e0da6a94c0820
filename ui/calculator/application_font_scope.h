#pragma once

#include <QFont>

// The application's font replaced by another for the scope's life: the display
// is built in the window's font, so Qt loads no face it never draws
// (docs/start-up.md, "Fonts", with the one trace it leaves).
class ApplicationFontScope {
 public:
  explicit ApplicationFontScope(const QFont& font);
  ~ApplicationFontScope();
  ApplicationFontScope(const ApplicationFontScope&) = delete;
  ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

 private:
  QFont former_;
};
