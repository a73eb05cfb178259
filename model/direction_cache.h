// Remembers the directions of recent headings. A branching plant returns to
// the same few headings over and over (the trunk's, each branch's), and the
// direction is a pure function of the two angles' bits, so a hit gives the
// very same floats as computing it anew.
#ifndef ARBOLITH_MODEL_DIRECTION_CACHE_H
#define ARBOLITH_MODEL_DIRECTION_CACHE_H

#include <cstdint>

#include "model/direction_feed.h"
#include "model/heading.h"
#include "numeric/primitives.h"

namespace arbolith {

class DirectionCache {
 public:
  // Every slot and memo entry starts as the heading of two zero angles, so
  // that a lookup is a comparison of bits with no test for an empty entry:
  // bits 0 stand for +0 alone.
  DirectionCache();

  Direction Get(const Heading& h) { return Get(h.xzarc, h.yzarc); }
  // The angles one at a time, on purpose: a turn has just stored one of
  // them, and a single 8-byte load of both would have to wait for that
  // store to reach the cache instead of taking its value on the way.
  Direction Get(float xzarc, float yzarc) {
    const std::uint32_t xz = BitsOf(xzarc);
    const std::uint32_t yz = BitsOf(yzarc);
    const Slot& slot = slots_[SlotOf(xz, yz)];
    // Compare bits, not values: 0 and -0 differ in sin's sign, NaN never equals.
    if (slot.xzbits == xz && slot.yzbits == yz) return slot.dir;
    return Miss(xzarc, yzarc, xz, yz);
  }

  // Misses take their directions from feed, when given (null: none), as
  // far as it has them ready.
  void TakeFrom(DirectionFeed* feed) { feed_ = feed; }

  // For the walk ahead of the drawing, on a copy of the drawing's cache
  // made before its walk: the same lookup, whose misses put their
  // directions in feed (as long as it wants them) instead of returning
  // them. False once the feed says to stop.
  bool LookAhead(const Heading& h, DirectionFeed& feed) {
    const std::uint32_t xz = BitsOf(h.xzarc);
    const std::uint32_t yz = BitsOf(h.yzarc);
    const Slot& slot = slots_[SlotOf(xz, yz)];
    if (slot.xzbits == xz && slot.yzbits == yz) return true;
    return MissAhead(h.xzarc, h.yzarc, xz, yz, feed);
  }

 private:
  static constexpr unsigned kSlots = 64;  // direct-mapped by a hash of the bits
  struct Slot {
    std::uint32_t xzbits = 0;
    std::uint32_t yzbits = 0;
    Direction dir{};
  };
  static unsigned SlotOf(std::uint32_t xz, std::uint32_t yz) {
    static_assert(kSlots == 64, "the hash keeps the top six bits");
    // The second angle by another odd multiplier, so that swapped angles
    // meet in other slots.
    return (FibonacciMix(xz) ^ (yz * 0x85ebca77u)) >> 26;
  }
  Slot slots_[kSlots];
  // sin and cos of recent values of each angle, direct-mapped by a hash of
  // the bits: a turn changes one angle, so a new heading mostly keeps the
  // other one's, and a plant that scales its angles on every level comes
  // back to each level's few values. The estimates decide nearly every
  // direction; the correctly rounded values are found only for one they
  // leave open, or where no estimate is proven.
  struct AngleMemo {
    std::uint32_t bits = 0;
    bool estimated = false;  // estimate_sin and estimate_cos within kEstimateError
    bool exact = false;      // sin and cos are Sin's and Cos's
    bool decided = false;    // the first angle's own floats, from the estimates
    float x = 0;             // the x component: cos A as a float
    float sin_float = 0;     // sin A as a float, for the y component
    double estimate_sin = 0;
    double estimate_cos = 0;
    double sin = 0;
    double cos = 0;
  };
  static constexpr unsigned kAngles = 16;
  // own_floats: decide the first angle's own floats as well.
  static AngleMemo& Recall(AngleMemo (&memo)[kAngles], float angle, std::uint32_t bits,
                           bool own_floats);
  static void Fill(AngleMemo& m, float angle, std::uint32_t bits, bool own_floats);
  Direction Compute(float xzarc, float yzarc, std::uint32_t xz, std::uint32_t yz);
  // Out of line, so that a hit saves no registers.
  Direction Miss(float xzarc, float yzarc, std::uint32_t xz, std::uint32_t yz);
  bool MissAhead(float xzarc, float yzarc, std::uint32_t xz, std::uint32_t yz,
                 DirectionFeed& feed);
  static const AngleMemo& MakeExact(AngleMemo& m, float angle);
  AngleMemo xz_[kAngles];
  AngleMemo yz_[kAngles];
  DirectionFeed* feed_ = nullptr;  // of directions worked out ahead; null: none
};

}  // namespace arbolith

#endif
