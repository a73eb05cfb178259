#include "model/direction_cache.h"

#include <cstring>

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
    slot.dir = h.direction();
    slot.xzbits = xz;
    slot.yzbits = yz;
    slot.valid = true;
  }
  return slot.dir;
}

}  // namespace arbolith
