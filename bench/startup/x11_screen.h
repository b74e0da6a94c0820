#pragma once

#include <X11/Xlib.h>

#include "screen.h"

namespace startup {

// Programs on Qt's xcb platform on the X server of DISPLAY (the test
// harness's private Xvfb). A window is shown when the X server reports it
// mapped: a MapNotify on the root window for a window whose _NET_WM_PID is
// the program's and whose _NET_WM_NAME is the title.
class X11Screen : public Screen {
 public:
  X11Screen();
  ~X11Screen() override;

  std::string Name() const override { return "X server " + name_; }
  std::vector<std::string> Environment() const override;
  void Drain() override;
  std::optional<Clock::time_point> WaitForWindow(pid_t pid, const std::string& title,
                                                 Clock::time_point deadline) override;

 private:
  // A CARDINAL as decimal text, or a string property as it is.
  std::string Property(Window window, Atom property, Atom type);

  std::string name_;  // ":3"
  ::Display* display_ = nullptr;
  Atom pid_atom_, name_atom_, utf8_atom_;
};

}  // namespace startup
