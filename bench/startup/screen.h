#pragma once

// A private display server for the start-up benchmark, and the moment a
// program's main window appears on it.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace startup {

class Screen {
 public:
  virtual ~Screen() = default;

  // "Xvfb :3", for the report.
  virtual std::string Name() const = 0;
  // What a program needs in its environment to show its window here.
  virtual std::vector<std::string> Environment() const = 0;
  // Forgets everything that happened so far; called before each launch.
  virtual void Drain() = 0;
  // Waits for the top-level window called `title` of process `pid` to be
  // shown, and returns the moment that was seen, or nothing at the deadline.
  virtual std::optional<Clock::time_point> WaitForWindow(pid_t pid, const std::string& title,
                                                         Clock::time_point deadline) = 0;
};

}  // namespace startup
