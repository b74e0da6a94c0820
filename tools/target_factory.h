#pragma once

#include <memory>

#include "replay_target.h"

namespace replay {

// The target a replay drives unless --headless is given: the real window when
// the tool is built with it, the engine alone otherwise.
std::unique_ptr<Target> MakeDefaultTarget(int& argc, char** argv, Target::Observer observer);

}  // namespace replay
