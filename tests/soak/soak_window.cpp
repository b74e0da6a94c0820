// A long session at the real window (offscreen): random clicks and typing,
// seeded. After each event no box is left open and the registers hold what
// they may hold; over the second half of the run the heap stops growing
// (heap_curve.h; unless --no-memory-rule: under the address sanitizer freed
// memory sits in quarantine). Prints its figures; exits non-zero on the first
// broken rule.
//
//   soak_window [EVENTS] [--no-memory-rule] [--curve] [--keep-pixmap-cache]
//               [--leak-per-box BYTES]
//
// --curve prints each sample; --keep-pixmap-cache leaves Qt's pixmap cache
// its own limit, to watch it fill; --leak-per-box plants a leak, for the test
// that the rule catches one (docs/testing.md, "Soak").
#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "calc/runtime/cp932.h"
#include "heap_curve.h"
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

bool HasOption(int argc, char** argv, const char* option) {
  for (int i = 2; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

std::size_t OptionValue(int argc, char** argv, const char* option) {
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return std::strtoul(argv[i + 1], nullptr, 10);
  return 0;
}

// The planted leak: blocks chained to one another, held to the end.
void* leaked = nullptr;
void Leak(std::size_t bytes) {
  void** block = static_cast<void**>(std::malloc(std::max(bytes, sizeof(void*))));
  *block = leaked;
  leaked = block;
}

}  // namespace

int main(int argc, char** argv) {
  const long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  const bool memory_rule = !HasOption(argc, argv, "--no-memory-rule");
  const bool print_curve = HasOption(argc, argv, "--curve");
  const bool keep_pixmap_cache = HasOption(argc, argv, "--keep-pixmap-cache");
  const std::size_t planted_leak = OptionValue(argc, argv, "--leak-per-box");
  long notices = 0, errors = 0;
  replay::WindowTarget target(argc, argv, [&](calc::BoxKind kind, const std::string&) {
    ++(kind == calc::BoxKind::Notice ? notices : errors);
    if (planted_leak > 0) Leak(planted_leak);
  });
  std::mt19937_64 rng(20261214);
  soak::HeapCurve curve(events, keep_pixmap_cache);
  const long resident_start = ResidentKilobytes();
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
    if (curve.Due(i + 1)) {
      const soak::HeapSample& s = curve.Take(i + 1, errors, ResidentKilobytes());
      if (print_curve)
        std::printf("soak: curve: event %ld, %ld error boxes, heap %zu B, resident %ld kB\n",
                    s.event, s.error_boxes, s.heap, s.resident);
    }
  }
  const soak::HeapVerdict v = curve.Verdict();
  std::printf("soak: %ld events, %ld notices, %ld error boxes; heap %zu B over the sixth tenth, "
              "%zu B over the last (floors): grew %lld B in %ld error boxes, %lld B allowed; "
              "resident %ld kB at the start, %ld kB at most, %ld kB at the end\n",
              events, notices, errors, v.middle_floor, v.end_floor, v.growth, v.boxes_between,
              v.allowed, resident_start, v.largest_resident, ResidentKilobytes());
  if (memory_rule && events < soak::kFewestEventsForTheRule)
    std::printf("soak: no memory rule under %ld events\n", soak::kFewestEventsForTheRule);
  else if (memory_rule && !v.Holds())
    return Fail(events, "the heap kept growing over the second half of the run");
  return 0;
}
