#pragma once

#include "screen.h"

namespace startup {

// Programs on Qt's wayland platform on the test harness's private compositor
// (nested in its Xvfb), which learns of their windows from lines written as
// things happen: swaymsg's window events on a pipe, or the compositor's own
// log file (Weston's protocol log). Both are read without blocking, so that a
// window's moment is taken when its line comes, not when a buffer fills; a
// file is waited on through inotify, a pipe through poll.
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
  // The lines appended to the file at `path` from now on.
  void Follow(const std::string& path);
  // Forgets what the lines said about earlier launches.
  virtual void Forget() = 0;
  // The moment the window called `title` of process `pid` was shown, when
  // this line says it was.
  virtual std::optional<Clock::time_point> Shown(const std::string& line, pid_t pid,
                                                 const std::string& title) = 0;
  // Why the lines stopped, once the pipe's writer has ended.
  virtual std::string Ended() const = 0;

 private:
  // Reads what has come now, without waiting; false when the pipe has ended.
  bool ReadAvailable();

  int events_ = -1;
  int wake_ = -1;        // what is polled for more: the pipe, or the file's inotify
  bool file_ = false;    // the end of a file is no end of its lines
  std::string pending_;  // read, from `scanned_` on not yet a whole line
  size_t scanned_ = 0;
};

// The value of the variable `name`, which the harness gives the benchmark.
std::string HarnessVariable(const char* name);

// A Wayland socket's path: WAYLAND_DISPLAY, under XDG_RUNTIME_DIR when it is
// a bare name, so that the programs may have a runtime folder of their own.
std::string WaylandSocketPath();

}  // namespace startup
