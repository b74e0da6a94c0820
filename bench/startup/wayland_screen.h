#pragma once

#include <map>
#include <set>

#include "nested_screen.h"

namespace startup {

// Programs on Qt's wayland platform on the test harness's private Weston,
// nested in its Xvfb: Weston's X11 backend gives it a seat (keyboard and
// pointer), as a desktop has, which its headless backend lacks.
//
// Weston logs every request its clients make (its "proto" log scope) to its
// log file (HARNESS_COMPOSITOR_LOG), which is read as it grows. A window is shown when Weston maps it: the
// first commit of a surface with a buffer attached, for a surface that is an
// xdg toplevel titled `title`. The log does not name the client's process, so
// the window is known by its title alone: one program runs at a time.
class WaylandScreen : public NestedWaylandScreen {
 public:
  WaylandScreen();

  std::string Name() const override;
  std::vector<std::string> Environment() const override;

 private:
  // What one client has said about its surfaces so far.
  struct Client {
    std::map<std::string, std::string> surface_of_role;  // "xdg_surface@5" -> "wl_surface@3"
    std::map<std::string, bool> buffer_attached;          // "wl_surface@3" -> a buffer waits
    std::set<std::string> titled;                         // "wl_surface@3"
  };

  void Forget() override { clients_.clear(); }
  // The moment the line shows the window called `title` being mapped.
  std::optional<Clock::time_point> Shown(const std::string& line, pid_t pid,
                                         const std::string& title) override;
  std::string Ended() const override { return "Weston's log is gone"; }

  std::string socket_;  // the Wayland socket's path
  std::map<std::string, Client> clients_;
};

}  // namespace startup
