/*
 * Samples the heap total at even steps through a run and judges growth by comparing the lowest
 * samples of two stretches, one past the middle and one at the end. The caller asks Due after an
 * event, calls Take when it is true, and reads Verdict last.
 */
#include "heap_curve.h"

#include <QPixmapCache>

#include <algorithm>

#include "heap_counter.h"

namespace soak {

// The step is at least 1, so Due never divides by zero in runs under 100 events.
HeapCurve::HeapCurve(long events, bool keep_pixmap_cache)
    : events_(events), every_(std::max(1L, events / 100)) {
  if (!keep_pixmap_cache) QPixmapCache::setCacheLimit(0);
}

bool HeapCurve::Due(long events_played) const {
  return events_played % every_ == 0 || events_played == events_;
}

// The returned reference holds only until the next Take, which may reallocate the vector.
const HeapSample& HeapCurve::Take(long events_played, long error_boxes, long resident_kb) {
  samples_.push_back({events_played, error_boxes, HeapInUse(), resident_kb});
  return samples_.back();
}

HeapVerdict HeapCurve::Verdict() const {
  HeapVerdict v;
  // Floors, not single samples: what an event holds for a moment (a layout,
  // the undo text) lifts a sample, never the floor of ten.
  auto floor_between = [this](long from, long to) {
    std::size_t lowest = 0;
    bool any = false;
    for (const HeapSample& s : samples_)
      if (s.event > from && s.event <= to) {
        lowest = any ? std::min(lowest, s.heap) : s.heap;
        any = true;
      }
    return lowest;
  };
  auto boxes_by = [this](long event) {
    long boxes = 0;
    for (const HeapSample& s : samples_)
      if (s.event <= event) boxes = s.error_boxes;
    return boxes;
  };
  v.middle_floor = floor_between(events_ * 5 / 10, events_ * 6 / 10);
  v.end_floor = floor_between(events_ * 9 / 10, events_);
  // Cast before subtracting, so a shrinking heap gives a negative growth, not a wrapped one.
  v.growth = static_cast<long long>(v.end_floor) - static_cast<long long>(v.middle_floor);
  v.boxes_between = boxes_by(events_ * 95 / 100) - boxes_by(events_ * 55 / 100);
  v.allowed = kBytesPerBox * v.boxes_between;
  for (const HeapSample& s : samples_) v.largest_resident = std::max(v.largest_resident, s.resident);
  return v;
}

}  // namespace soak
