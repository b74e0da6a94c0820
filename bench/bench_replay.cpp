// Events per second replayed on the real window (offscreen, with real mouse
// and keyboard input and its painting) beside the engine alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "headless_target.h"
#include "window_target.h"

namespace {

replay::Target::Observer Quiet() { return [](calc::BoxKind, const std::string&) {}; }

// One QApplication a process: the window target is made once.
replay::Target& Window() {
  static int argc = 1;
  static char name[] = "dentaku-replay";
  static char* argv[] = {name, nullptr};
  static replay::WindowTarget target(argc, argv, Quiet());
  return target;
}

// A calculation of twelve clicks, a notice among them, and one typed text.
void Calculation(replay::Target& target) {
  using calc::Key;
  for (Key key : {Key::Digit1, Key::Digit2, Key::Plus, Key::Digit3, Key::Times, Key::Digit4,
                  Key::Equals, Key::Divide, Key::Digit0, Key::Equals, Key::Point, Key::AllClear})
    target.Click(key);
  target.Type("2.5e3");
}
constexpr int kEventsPerCalculation = 13;

void BM_ReplayWindow(benchmark::State& state) {
  replay::Target& target = Window();
  for (auto _ : state) Calculation(target);
  state.SetItemsProcessed(state.iterations() * kEventsPerCalculation);
}

void BM_ReplayHeadless(benchmark::State& state) {
  replay::HeadlessTarget target(Quiet());
  for (auto _ : state) Calculation(target);
  state.SetItemsProcessed(state.iterations() * kEventsPerCalculation);
}

BENCHMARK(BM_ReplayWindow)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ReplayHeadless)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
