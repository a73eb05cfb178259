#include "model/sphang.h"

#include <cstring>

#include "model/extended.h"
#include "model/trig.h"

namespace arbolith {

float Sphang::cosphine() const { return static_cast<float>(Cos(ExtMulToDouble(xzarc, kDegree))); }

float Sphang::sphine() const {
  const float sin_a = static_cast<float>(Sin(ExtMulToDouble(xzarc, kDegree)));
  const double sin_b = Sin(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(absolute(sin_a), sin_b);
}

float Sphang::depcosphine() const {
  // sin A stays a double here and keeps its sign, unlike in sphine.
  const double sin_a = Sin(ExtMulToDouble(xzarc, kDegree));
  const double cos_b = Cos(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(sin_a, cos_b);
}

Direction Sphang::FromSinCos(double sin_a, double cos_a, double sin_b, double cos_b) {
  // The same roundings as the three functions.
  return Direction{static_cast<float>(cos_a),
                   ExtMulToFloat(absolute(static_cast<float>(sin_a)), sin_b),
                   ExtMulToFloat(sin_a, cos_b)};
}

Direction Sphang::direction() const {
  // sin A and cos A from one reduction, and sin A shared: a new heading at
  // every draw pays for each.
  double sin_a, cos_a, sin_b, cos_b;
  SinCos(ExtMulToDouble(xzarc, kDegree), &sin_a, &cos_a);
  SinCos(ExtMulToDouble(yzarc, kDegree), &sin_b, &cos_b);
  return FromSinCos(sin_a, cos_a, sin_b, cos_b);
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
    slot.dir = Sphang::FromSinCos(xz_.sin, xz_.cos, yz_.sin, yz_.cos);
    slot.xzbits = xz;
    slot.yzbits = yz;
    slot.valid = true;
  }
  return slot.dir;
}

}  // namespace arbolith
