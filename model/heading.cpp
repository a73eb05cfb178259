/*
 * Turns a heading's two angles, A (xzarc) and B (yzarc), into direction floats: x from cos A, y
 * from sin A and sin B, z from sin A and cos B. The single-component methods and FromSinCos round
 * at the same points, so equal sines and cosines give equal floats.
 */
#include "model/heading.h"

#include "numeric/extended.h"
#include "numeric/trig.h"

namespace arbolith {

float Heading::XComponent() const {
  return static_cast<float>(Cos(ExtMulToDouble(xzarc, kDegree)));
}

float Heading::YComponent() const {
  // Rounded to float before the product; keeping the double could change y's last bit.
  const float sin_a = static_cast<float>(Sin(ExtMulToDouble(xzarc, kDegree)));
  const double sin_b = Sin(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(NegateUnlessAtLeastZero(sin_a), sin_b);
}

float Heading::ZComponent() const {
  // sin A stays a double here and keeps its sign, unlike in the y component.
  const double sin_a = Sin(ExtMulToDouble(xzarc, kDegree));
  const double cos_b = Cos(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(sin_a, cos_b);
}

// Pass sin_a unrounded: y takes it as a float, z as the full double.
Direction Heading::FromSinCos(double sin_a, double cos_a, double sin_b, double cos_b) {
  return Direction{static_cast<float>(cos_a),
                   ExtMulToFloat(NegateUnlessAtLeastZero(static_cast<float>(sin_a)), sin_b),
                   ExtMulToFloat(sin_a, cos_b)};
}

bool Heading::FromEstimates(double sin_a, double cos_a, double sin_b, double cos_b, double error,
                            Direction* out) {
  float sin_a_float;
  // The order matters: sin_a_float has no value until the first call succeeds. On false, don't use
  // *out.
  return DecideOwnFloats(sin_a, cos_a, error, &out->x, &sin_a_float) &&
         DecideProducts(sin_a_float, sin_a, sin_b, cos_b, error, &out->y, &out->z);
}

// Two SinCos calls replace the five separate ones of the component methods.
Direction Heading::ToDirection() const {
  double sin_a, cos_a, sin_b, cos_b;
  SinCos(ExtMulToDouble(xzarc, kDegree), &sin_a, &cos_a);
  SinCos(ExtMulToDouble(yzarc, kDegree), &sin_b, &cos_b);
  return FromSinCos(sin_a, cos_a, sin_b, cos_b);
}

}  // namespace arbolith
