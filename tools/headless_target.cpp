/*
 * Passes the screenless window's boxes to the observer, if one was given, and exposes the engine's
 * registers.
 */
#include "headless_target.h"

namespace replay {

HeadlessTarget::HeadlessTarget(Observer observer)
    : window_([observer](calc::BoxKind kind, const calc::AnsiString& text) {
        if (observer) observer(kind, text.bytes());
      }) {}

const calc::Calculator& HeadlessTarget::Registers() const { return window_.calculator(); }

}  // namespace replay
