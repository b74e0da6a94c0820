// A long session at the real window (offscreen): random clicks and typing,
// seeded. After each event no box is left open and the registers hold what
// they may hold; after the warm-up, resident memory grows by less than a
// megabyte (unless --no-memory-rule: under the address sanitizer freed memory
// sits in quarantine). Prints its figures; exits non-zero on the first broken
// rule.
//
//   soak_window [EVENTS] [--no-memory-rule]
#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "calc/runtime/cp932.h"
#include "window_target.h"

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Texts a user might type or paste: numbers, near the limits, and no numbers.
const char* const kTyped[] = {
    "12",   "-0",      "0.5",         "1e400",     "2E295",      "abc",   " 7 ", "",
    "1e-320", "9999999999999", "1.7976931348623E308", "\xE3\x81\x82\xE3\x81\x84", "1,5",
    "\xC3\xA9", "00000000000001", ".", "-.",
};

int Fail(long event, const char* what) {
  std::fprintf(stderr, "soak: event %ld: %s\n", event, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  const bool memory_rule = !(argc > 2 && std::string(argv[2]) == "--no-memory-rule");
  const long warm_up = events / 10;
  long notices = 0, errors = 0;
  replay::WindowTarget target(argc, argv,
                              [&](calc::BoxKind kind, const std::string&) {
                                ++(kind == calc::BoxKind::Notice ? notices : errors);
                              });
  std::mt19937_64 rng(20261214);
  long resident_after_warm_up = 0;
  long peak = 0;
  for (long i = 0; i < events; ++i) {
    if (rng() % 16 == 0) {
      target.Type(calc::Cp932FromUtf8(kTyped[rng() % std::size(kTyped)]));
    } else {
      target.Click(calc::kKeyCaptions[rng() % std::size(calc::kKeyCaptions)].key);
    }
    if (QApplication::activeModalWidget() != nullptr) return Fail(i, "a box was left open");
    const calc::Calculator& c = target.Registers();
    for (double v : {c.Accumulator, c.PendingOp, c.EntryValue, c.PointState})
      if (!std::isfinite(v)) return Fail(i, "a register is not finite");
    if (c.PendingOp != 0 && c.PendingOp != 1 && c.PendingOp != 2 && c.PendingOp != 3 &&
        c.PendingOp != 4)
      return Fail(i, "PendingOp is no operation code");
    if (c.PointState != 0 && c.PointState != 1) return Fail(i, "PointState is neither 0 nor 1");
    if (i + 1 == warm_up) resident_after_warm_up = ResidentKilobytes();
    if (i >= warm_up && i % 1000 == 0) peak = std::max(peak, ResidentKilobytes());
  }
  const long resident_end = ResidentKilobytes();
  peak = std::max(peak, resident_end);
  std::printf("soak: %ld events, %ld notices, %ld error boxes; resident %ld kB after warm-up, "
              "%ld kB at the end, %ld kB at most: grew %ld kB\n",
              events, notices, errors, resident_after_warm_up, resident_end, peak,
              peak - resident_after_warm_up);
  if (memory_rule && peak - resident_after_warm_up >= 1024) return Fail(events, "resident memory grew by 1 MB or more");
  return 0;
}
