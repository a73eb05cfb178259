#include "model/direction_cache.h"

#include <cstring>

#include "model/extended.h"
#include "model/trig.h"

namespace arbolith {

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
    // Bits again: the argument of sin and cos is a function of them.
    if (!xz_.valid || xz_.bits != xz) {
      SinCos(ExtMulToDouble(h.xzarc, kDegree), &xz_.sin, &xz_.cos);
      xz_.bits = xz;
      xz_.valid = true;
    }
    if (!yz_.valid || yz_.bits != yz) {
      SinCos(ExtMulToDouble(h.yzarc, kDegree), &yz_.sin, &yz_.cos);
      yz_.bits = yz;
      yz_.valid = true;
    }
    slot.dir = Heading::FromSinCos(xz_.sin, xz_.cos, yz_.sin, yz_.cos);
    slot.xzbits = xz;
    slot.yzbits = yz;
    slot.valid = true;
  }
  return slot.dir;
}

}  // namespace arbolith
