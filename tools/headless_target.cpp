#include "headless_target.h"

namespace replay {

HeadlessTarget::HeadlessTarget(Observer observer)
    : window_([observer](calc::HeadlessWindow::BoxKind kind, const calc::AnsiString& text) {
        if (kind == calc::HeadlessWindow::BoxKind::Notice) {
          if (observer.notice) observer.notice(text.bytes());
        } else if (observer.error) {
          observer.error(text.bytes());
        }
      }) {}

const calc::Calculator& HeadlessTarget::Registers() const { return window_.calculator(); }

}  // namespace replay
