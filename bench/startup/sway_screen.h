#pragma once

#include <map>

#include "nested_screen.h"

namespace startup {

// Programs on Qt's wayland platform on the test harness's private sway,
// nested in its Xvfb (wlroots' X11 backend, pixman renderer). Unlike Weston,
// sway offers the decoration protocol: it draws the title bars, and a client
// that asks it to needs no title bar of Qt's own.
//
// The programs, with a runtime folder of theirs, reach sway's socket by its
// path. A window is shown when sway maps it, as its IPC (SWAYSOCK) reports to
// `swaymsg -m -r -t subscribe` (one JSON event a line, read by nlohmann-json): the "new" window event
// of a container of the program's process, once that container carries the
// title (sway reports the title in an event of its own right after "new").
class SwayScreen : public NestedWaylandScreen {
 public:
  SwayScreen();
  ~SwayScreen() override;

  std::string Name() const override;
  std::vector<std::string> Environment() const override;

 private:
  void Forget() override { mapped_.clear(); }
  std::optional<Clock::time_point> Shown(const std::string& line, pid_t pid,
                                         const std::string& title) override;
  std::string Ended() const override { return "swaymsg has ended: sway's IPC is gone"; }

  std::string socket_;  // the Wayland socket's path
  pid_t swaymsg_ = 0;
  std::map<long, Clock::time_point> mapped_;  // container id -> when "new" came
};

}  // namespace startup
