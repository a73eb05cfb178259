// The one place where turtle arithmetic is carried out with a 64-bit
// significand. Every intermediate result of the turtle is formed here and
// rounded to float or double only at the points the callers name; doing the
// same sums in float or double changes printed digits in the scene file.
//
// On x86_64 `long double` is the x87 extended format (64-bit significand,
// round to nearest even under the default control word). A port to a
// platform without it replaces the body of these functions, nothing else.
#ifndef ARBOLITH_MODEL_EXTENDED_H
#define ARBOLITH_MODEL_EXTENDED_H

#include <limits>

namespace arbolith {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "turtle arithmetic needs a 64-bit significand; this platform's "
              "long double would print different digits");
static_assert(std::numeric_limits<Extended>::round_style == std::round_to_nearest,
              "turtle arithmetic rounds to nearest");

// a * b rounded once to 64 bits, then to double (the argument of sin/cos).
// A float argument widens to double exactly, so one signature serves both.
inline double ExtMulToDouble(double a, double b) {
  return static_cast<double>(static_cast<Extended>(a) * static_cast<Extended>(b));
}

// a * b rounded once to 64 bits, then to float.
inline float ExtMulToFloat(double a, double b) {
  return static_cast<float>(static_cast<Extended>(a) * static_cast<Extended>(b));
}

// scale * dir + base: the product of two floats is exact in 64 bits, so the
// only roundings are the sum (to 64 bits) and the store (to float).
inline float ExtMulAddToFloat(float scale, float dir, float base) {
  const Extended product = static_cast<Extended>(scale) * static_cast<Extended>(dir);
  return static_cast<float>(product + static_cast<Extended>(base));
}

// field * (factor / 10): the quotient stays at 64 bits and is never rounded
// to float, which decides the digits at float midpoints (2 * 2.6 * 2.1).
inline float ExtScaleByTenths(float field, float factor) {
  const Extended q = static_cast<Extended>(factor) / static_cast<Extended>(10);
  return static_cast<float>(static_cast<Extended>(field) * q);
}

}  // namespace arbolith

#endif
