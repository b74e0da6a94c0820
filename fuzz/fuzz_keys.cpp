// Bytes as a session at the calculator: key clicks and typed texts. After
// every event the registers hold what they may hold, and a key that failed
// changed only what it does before its failing step.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calc/engine/calculator.h"
#include "calc/engine/headless_window.h"
#include "calc/engine/keys.h"

namespace {

struct State {
  double registers[4];
  std::string display;
  bool display_focused;
};

State Snapshot(calc::HeadlessWindow& w) {
  const calc::Calculator& c = w.calculator();
  return {{c.Accumulator, c.PendingOp, c.EntryValue, c.PointState},
          w.DisplayText().bytes(),
          w.DisplayFocused()};
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRegisters(const State& s) {
  for (double r : s.registers) Check(std::isfinite(r));
  const double op = s.registers[1];
  Check(op == 0 || op == 1 || op == 2 || op == 3 || op == 4);
  Check(s.registers[3] == 0 || s.registers[3] == 1);
}

bool Same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// What a failing key leaves: the display's exit has run; an operator key or
// "=" changed nothing after that; a digit key wrote its text first.
void CheckFailure(calc::Key key, const State& before, const State& after) {
  std::string display = before.display;
  if (before.display_focused && display.empty()) display = "0";
  Check(!after.display_focused);
  for (int i = 0; i < 4; ++i) Check(Same(before.registers[i], after.registers[i]));
  const int digit = static_cast<int>(key) - static_cast<int>(calc::Key::Digit0);
  if (digit >= 1 && digit <= 9) {
    const std::string d(1, static_cast<char>('0' + digit));
    Check(after.display == (before.registers[2] == 0 ? d : display + d));
  } else {
    Check(key == calc::Key::Plus || key == calc::Key::Minus || key == calc::Key::Times ||
          key == calc::Key::Divide || key == calc::Key::Equals);
    Check(after.display == display);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool failed = false;
  calc::HeadlessWindow window([&](calc::BoxKind kind, const calc::AnsiString&) {
    if (kind == calc::BoxKind::Error) failed = true;
  });
  constexpr int kKeys = 17;
  for (size_t i = 0; i < size;) {
    const uint8_t b = data[i++];
    const State before = Snapshot(window);
    if (b < 0xE0) {
      const calc::Key key = calc::kKeyCaptions[b % kKeys].key;
      failed = false;
      window.Click(key);
      const State after = Snapshot(window);
      if (failed) CheckFailure(key, before, after);
      CheckRegisters(after);
    } else {
      // A typed text: its length in the low bits, then its bytes.
      const size_t length = std::min<size_t>(b & 0x1F, size - i);
      window.Type(std::string(reinterpret_cast<const char*>(data + i), length));
      i += length;
      const State after = Snapshot(window);
      Check(after.display_focused);
      // Typing replaces the whole text, or leaves it as it was when nothing
      // typeable was typed.
      Check(after.display.size() <= static_cast<size_t>(calc::kDisplayMaxBytes) ||
            after.display == before.display);
      for (int k = 0; k < 4; ++k) Check(Same(before.registers[k], after.registers[k]));
    }
  }
  return 0;
}
