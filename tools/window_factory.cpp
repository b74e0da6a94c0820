// Built with the window: the default target is the real window.
#include "target_factory.h"
#include "window_target.h"

namespace replay {

std::unique_ptr<Target> MakeDefaultTarget(int& argc, char** argv, const char* platform,
                                          Target::Observer observer) {
  return platform ? std::make_unique<WindowTarget>(argc, argv, observer, platform)
                  : std::make_unique<WindowTarget>(argc, argv, observer);
}

}  // namespace replay
