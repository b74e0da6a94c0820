// Built when the window is not: the default target is the engine alone.
#include "headless_target.h"
#include "target_factory.h"

namespace replay {

std::unique_ptr<Target> MakeDefaultTarget(int&, char**, Target::Observer observer) {
  return std::make_unique<HeadlessTarget>(observer);
}

}  // namespace replay
