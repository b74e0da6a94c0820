#pragma once

#include <cstddef>
#include <vector>

// The soak's heap curve: a hundred samples of the bytes the process holds
// from malloc (heap_counter.h), and the memory rule read from them.
//
// Qt's pixmap cache is kept empty for it (a limit of 0): from Qt 6.8 on, each
// error box's icon is scaled anew into that cache, which fills to its limit,
// 10,240 kB of pixmaps, over 15,000 events: a cache filling up, not a leak
// (docs/testing.md, "Soak").
namespace soak {

struct HeapSample {
  long event = 0;
  long error_boxes = 0;
  std::size_t heap = 0;  // bytes
  long resident = 0;     // kB
};

struct HeapVerdict {
  std::size_t middle_floor = 0;  // lowest sample over the sixth tenth of the run
  std::size_t end_floor = 0;     // lowest sample over its last tenth
  long long growth = 0;          // end_floor - middle_floor
  long boxes_between = 0;        // error boxes from the middle of one tenth to the other's
  long long allowed = 0;         // kBytesPerBox for each of them
  long largest_resident = 0;
  bool Holds() const { return growth < allowed; }
};

// A leak grows the floor by at least one block, 24 usable bytes, per box; a
// run without one moves it by 2 to 7 kB in all (docs/figures.md, "Soak memory").
inline constexpr long long kBytesPerBox = 8;

// Shorter runs play too few boxes for that allowance to clear those 2 to 7 kB
// (4,000 events: 1,480 bytes allowed): the rule is not read there.
inline constexpr long kFewestEventsForTheRule = 20000;

class HeapCurve {
 public:
  // Keeps Qt's pixmap cache empty unless keep_pixmap_cache.
  HeapCurve(long events, bool keep_pixmap_cache);
  bool Due(long events_played) const;
  const HeapSample& Take(long events_played, long error_boxes, long resident_kb);
  HeapVerdict Verdict() const;

 private:
  long events_;
  long every_;
  std::vector<HeapSample> samples_;
};

}  // namespace soak
