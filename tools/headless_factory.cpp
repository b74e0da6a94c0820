// Built when the window is not: the default target is the engine alone.
#include <string>

#include "headless_target.h"
#include "target_factory.h"

namespace replay {

std::unique_ptr<Target> MakeDefaultTarget(int&, char**, const char* platform,
                                          Target::Observer observer) {
  if (platform)
    throw StartError(std::string("this build has no window to run on the ") + platform +
                     " platform");
  return std::make_unique<HeadlessTarget>(observer);
}

}  // namespace replay
