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

void HeadlessTarget::Registers(double out[4]) const {
  const calc::Calculator& c = window_.calculator();
  out[0] = c.Accumulator;
  out[1] = c.PendingOp;
  out[2] = c.EntryValue;
  out[3] = c.PointState;
}

}  // namespace replay
