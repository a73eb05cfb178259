#include "model/direction_cache.h"

#include "numeric/extended.h"
#include "numeric/inlining.h"
#include "numeric/trig.h"
#include "numeric/trig_estimate.h"

namespace arbolith {

// Fill and compute, the work for a new heading, run inside get, not in
// calls of their own: a call would cost them the registers saved around it.
ARBOLITH_ALWAYS_INLINE void DirectionCache::Fill(AngleMemo& m, float angle, std::uint32_t bits,
                                                 bool own_floats) {
  m.estimated = EstimateSinCos(ExtMulToDouble(angle, kDegree), &m.estimate_sin, &m.estimate_cos);
  // A turn of the other angle keeps these: decided once for every heading
  // that has this angle.
  m.decided =
      own_floats && m.estimated &&
      Heading::DecideOwnFloats(m.estimate_sin, m.estimate_cos, kEstimateError, &m.x, &m.sin_float);
  m.exact = false;
  m.bits = bits;
}

inline DirectionCache::AngleMemo& DirectionCache::Recall(AngleMemo (&memo)[kAngles], float angle,
                                                         std::uint32_t bits, bool own_floats) {
  static_assert(kAngles == 16, "four bits of slot");
  AngleMemo& m = memo[FibonacciSlot(bits, 4)];
  // Bits again: the argument of sin and cos is a function of them.
  if (m.bits != bits) Fill(m, angle, bits, own_floats);
  return m;
}

DirectionCache::DirectionCache() {
  for (AngleMemo& m : xz_) Fill(m, 0.0f, 0, true);
  for (AngleMemo& m : yz_) Fill(m, 0.0f, 0, false);
  const Direction zero = Compute(0.0f, 0.0f, 0, 0);
  for (Slot& slot : slots_) slot.dir = zero;
}

// Rare: out of line, so that the common path keeps its registers.
ARBOLITH_NOINLINE const DirectionCache::AngleMemo& DirectionCache::MakeExact(AngleMemo& m,
                                                                             float angle) {
  if (!m.exact) {
    SinCos(ExtMulToDouble(angle, kDegree), &m.sin, &m.cos);
    m.exact = true;
  }
  return m;
}

ARBOLITH_ALWAYS_INLINE Direction DirectionCache::Compute(float xzarc, float yzarc, std::uint32_t xz,
                                                         std::uint32_t yz) {
  AngleMemo& a = Recall(xz_, xzarc, xz, true);
  AngleMemo& b = Recall(yz_, yzarc, yz, false);
  // About one heading in a million has a float the estimates leave open.
  Direction d;
  if (a.decided && b.estimated &&
      Heading::DecideProducts(a.sin_float, a.estimate_sin, b.estimate_sin, b.estimate_cos,
                              kEstimateError, &d.y, &d.z)) {
    d.x = a.x;
    return d;
  }
  const AngleMemo& ea = MakeExact(a, xzarc);
  const AngleMemo& eb = MakeExact(b, yzarc);
  return Heading::FromSinCos(ea.sin, ea.cos, eb.sin, eb.cos);
}

Direction DirectionCache::Miss(float xzarc, float yzarc, std::uint32_t xz, std::uint32_t yz) {
  Slot& slot = slots_[SlotOf(xz, yz)];
  if (feed_ == nullptr || !feed_->Take(xz, yz, &slot.dir)) slot.dir = Compute(xzarc, yzarc, xz, yz);
  slot.xzbits = xz;
  slot.yzbits = yz;
  return slot.dir;
}

bool DirectionCache::MissAhead(float xzarc, float yzarc, std::uint32_t xz, std::uint32_t yz,
                               DirectionFeed& feed) {
  Slot& slot = slots_[SlotOf(xz, yz)];
  // Only the keys must follow the drawing's cache; a slot whose direction
  // was not wanted keeps another's, which this cache never hands out.
  if (feed.Wanted()) {
    slot.dir = Compute(xzarc, yzarc, xz, yz);
    feed.Put(xz, yz, slot.dir);
  } else {
    if (feed.Stopping()) return false;
    feed.Pass();
  }
  slot.xzbits = xz;
  slot.yzbits = yz;
  return true;
}

}  // namespace arbolith
