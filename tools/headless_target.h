#pragma once

#include "calc/engine/headless_window.h"
#include "replay_target.h"

namespace replay {

// Replays on the engine alone, behind a window without a screen.
class HeadlessTarget : public Target {
 public:
  explicit HeadlessTarget(Observer observer);

  void Click(calc::Key key) override { window_.Click(key); }
  void Type(const std::string& cp932) override {
    if (cp932.empty())
      window_.EmptyDisplay();
    else
      window_.Type(cp932);
  }
  std::string DisplayText() const override { return window_.DisplayText().bytes(); }
  const calc::Calculator& Registers() const override;

 private:
  calc::HeadlessWindow window_;
};

}  // namespace replay
