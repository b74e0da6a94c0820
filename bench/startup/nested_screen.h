#pragma once

#include "screen.h"
#include "x11_screen.h"

namespace startup {

// Programs on Qt's wayland platform on a private compositor nested in a
// private Xvfb, which learns of their windows from the lines that one of its
// children writes to a pipe as things happen (Weston's protocol log,
// swaymsg's window events). The pipe is read without blocking, so that a
// window's moment is taken when its line comes, not when a buffer fills.
class NestedWaylandScreen : public Screen {
 public:
  ~NestedWaylandScreen() override;

  void Drain() final;
  std::optional<Clock::time_point> WaitForWindow(pid_t pid, const std::string& title,
                                                 Clock::time_point deadline) final;

 protected:
  NestedWaylandScreen() = default;

  // The pipe's read end, from now on this screen's.
  void Listen(int fd);
  // Forgets what the lines said about earlier launches.
  virtual void Forget() = 0;
  // The moment the window called `title` of process `pid` was shown, when
  // this line says it was.
  virtual std::optional<Clock::time_point> Shown(const std::string& line, pid_t pid,
                                                 const std::string& title) = 0;
  // Why the lines stopped, once the pipe's writer has ended.
  virtual std::string Ended() const = 0;

  XServer x_server_;

 private:
  // Reads what the pipe has now, without waiting; false when it has ended.
  bool ReadAvailable();

  int events_ = -1;
  std::string pending_;  // read, from `scanned_` on not yet a whole line
  size_t scanned_ = 0;
};

}  // namespace startup
