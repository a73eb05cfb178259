#include "model/direction_cache.h"

#include <cstring>

#include "model/extended.h"
#include "model/trig.h"

namespace arbolith {

const DirectionCache::AngleMemo& DirectionCache::SinCosOf(AngleMemo (&memo)[kAngles], float angle,
                                                          std::uint32_t bits) {
  AngleMemo& m = memo[(bits * 0x9e3779b1u) >> 28];
  static_assert(kAngles == 16, "the hash keeps the top four bits");
  // Bits again: the argument of sin and cos is a function of them.
  if (!m.valid || m.bits != bits) {
    SinCos(ExtMulToDouble(angle, kDegree), &m.sin, &m.cos);
    m.bits = bits;
    m.valid = true;
  }
  return m;
}

Direction DirectionCache::get(const Heading& h) {
  std::uint32_t xz;
  std::uint32_t yz;
  static_assert(sizeof(xz) == sizeof(h.xzarc), "angle bits");
  std::memcpy(&xz, &h.xzarc, sizeof xz);
  std::memcpy(&yz, &h.yzarc, sizeof yz);
  Slot& slot = slots_[((xz * 0x9e3779b1u) ^ (yz * 0x85ebca77u)) >> 26];
  static_assert(kSlots == 64, "the hash keeps the top six bits");
  // Compare bits, not values: 0 and -0 differ in sin's sign, NaN never equals.
  if (!slot.valid || slot.xzbits != xz || slot.yzbits != yz) {
    const AngleMemo& a = SinCosOf(xz_, h.xzarc, xz);
    const AngleMemo& b = SinCosOf(yz_, h.yzarc, yz);
    slot.dir = Heading::FromSinCos(a.sin, a.cos, b.sin, b.cos);
    slot.xzbits = xz;
    slot.yzbits = yz;
    slot.valid = true;
  }
  return slot.dir;
}

}  // namespace arbolith
