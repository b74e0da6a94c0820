#pragma once

#include <memory>
#include <stdexcept>

#include "replay_target.h"

namespace replay {

// The replay cannot run where it was asked to: no window in this build, or a
// platform that does not start. The message names what failed.
class StartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The target a replay drives unless --headless is given: the real window when
// the tool is built with it, on the Qt platform `platform` (offscreen when
// null), the engine alone otherwise. Throws StartError.
std::unique_ptr<Target> MakeDefaultTarget(int& argc, char** argv, const char* platform,
                                          Target::Observer observer);

}  // namespace replay
