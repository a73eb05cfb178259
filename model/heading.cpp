#include "model/heading.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/extended.h"
#include "model/trig.h"

namespace arbolith {
namespace {

std::uint32_t BitsOf(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Covers the roundings of forming the interval's ends, and of a double
// product in place of the value it stands for: 3 * 2^-53 and less.
constexpr double kSlack = 0x1p-50;

// The float of every double in [v - w |v|, v + w |v|], when there is one.
// Rounding to float is monotonic, so the ends decide for all between; and
// an extended-precision product rounded to float is decided the same way,
// since the ends are doubles and rounding to 64 bits cannot carry a value
// past a double. Bits are compared, so that -0 and 0 differ.
bool OneFloat(double v, double w, float* out) {
  const double spread = std::fabs(v) * w;  // +0 for either zero
  const float low = static_cast<float>(v - spread);
  // v + spread, written so that a zero v keeps its sign at both ends.
  const float high = static_cast<float>(-(-v - spread));
  *out = low;
  return BitsOf(low) == BitsOf(high);
}

}  // namespace

float Heading::xcomponent() const {
  return static_cast<float>(Cos(ExtMulToDouble(xzarc, kDegree)));
}

float Heading::ycomponent() const {
  const float sin_a = static_cast<float>(Sin(ExtMulToDouble(xzarc, kDegree)));
  const double sin_b = Sin(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(NegateUnlessAtLeastZero(sin_a), sin_b);
}

float Heading::zcomponent() const {
  // sin A stays a double here and keeps its sign, unlike in the y component.
  const double sin_a = Sin(ExtMulToDouble(xzarc, kDegree));
  const double cos_b = Cos(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(sin_a, cos_b);
}

Direction Heading::FromSinCos(double sin_a, double cos_a, double sin_b, double cos_b) {
  return Direction{static_cast<float>(cos_a),
                   ExtMulToFloat(NegateUnlessAtLeastZero(static_cast<float>(sin_a)), sin_b),
                   ExtMulToFloat(sin_a, cos_b)};
}

bool Heading::FromEstimates(double sin_a, double cos_a, double sin_b, double cos_b, double error,
                            Direction* out) {
  // Each estimate e stands for a double within error |e| of it, and a
  // double product p of two estimates for a value within (2 error + error^2
  // + 2^-53) |p| of the product of the doubles.
  float sin_a_float;
  if (!OneFloat(cos_a, error + kSlack, &out->x)) return false;
  if (!OneFloat(sin_a, error + kSlack, &sin_a_float)) return false;
  // sin_a_float is not NaN; where it is 0, the product is exact.
  if (!OneFloat(NegateUnlessAtLeastZero(sin_a_float) * sin_b, error + kSlack, &out->y)) return false;
  return OneFloat(sin_a * cos_b, 2 * error + kSlack, &out->z);
}

Direction Heading::direction() const {
  double sin_a, cos_a, sin_b, cos_b;
  SinCos(ExtMulToDouble(xzarc, kDegree), &sin_a, &cos_a);
  SinCos(ExtMulToDouble(yzarc, kDegree), &sin_b, &cos_b);
  return FromSinCos(sin_a, cos_a, sin_b, cos_b);
}

}  // namespace arbolith
