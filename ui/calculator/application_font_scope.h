#pragma once

#include <QFont>

// The application's font replaced by another for as long as the scope lasts,
// and the former one put back at its end. Qt's line edit lays out its empty
// text once in the application's font while it is constructed, before it
// takes its own: with the window's font in place for that moment, Qt loads no
// face that the window never draws (the default one, with a sort of every
// installed face for its fallbacks), and everything after sees the
// application's font as it was. One trace stays: Qt then counts the
// application's font as set by the program, and no longer replaces it with
// the desktop theme's when the theme changes while the program runs (Qt 6.4's
// themes on X11 report no such change; newer ones may), so a box shown after
// such a change keeps the font of the start.
class ApplicationFontScope {
 public:
  explicit ApplicationFontScope(const QFont& font);
  ~ApplicationFontScope();
  ApplicationFontScope(const ApplicationFontScope&) = delete;
  ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

 private:
  QFont former_;
};
