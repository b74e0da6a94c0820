#pragma once

#include <QFont>

// The application's font replaced by another for as long as the scope lasts,
// and the former one put back at its end. Qt's line edit lays out its empty
// text once in the application's font while it is constructed, before it
// takes its own: with the window's font in place for that moment, Qt loads no
// face that the window never draws (the default one, with a sort of every
// installed face for its fallbacks), and everything after sees the
// application's font as it was.
class ApplicationFontScope {
 public:
  explicit ApplicationFontScope(const QFont& font);
  ~ApplicationFontScope();
  ApplicationFontScope(const ApplicationFontScope&) = delete;
  ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

 private:
  QFont former_;
};
