#include "model/sphang.h"

#include <cmath>
#include <cstring>

#include "model/extended.h"

namespace arbolith {

float Sphang::cosphine() const {
  return static_cast<float>(std::cos(ExtMulToDouble(xzarc, kDegree)));
}

float Sphang::sphine() const {
  const float sin_a = static_cast<float>(std::sin(ExtMulToDouble(xzarc, kDegree)));
  const double sin_b = std::sin(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(absolute(sin_a), sin_b);
}

float Sphang::depcosphine() const {
  // sin A stays a double here and keeps its sign, unlike in sphine.
  const double sin_a = std::sin(ExtMulToDouble(xzarc, kDegree));
  const double cos_b = std::cos(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(sin_a, cos_b);
}

Direction Sphang::direction() const {
  // The three functions themselves: the cache in front of this makes sharing
  // sin A between them not worth a second copy of their arithmetic.
  return Direction{cosphine(), sphine(), depcosphine()};
}

Direction DirectionCache::get(const Sphang& h) {
  unsigned xz;
  unsigned yz;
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
