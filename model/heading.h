// The turtle's heading: two angles in degrees, never reduced to a range,
// and the unit direction they give.
#ifndef ARBOLITH_MODEL_HEADING_H
#define ARBOLITH_MODEL_HEADING_H

#include <cmath>

#include "numeric/extended.h"
#include "numeric/primitives.h"

namespace arbolith {

// Slightly below pi/180 on purpose: a heading of 90 degrees has a cosine of
// about 1.79e-9, and those digits show in the scene file.
constexpr double kDegree = 0.0174532925;

struct Direction {
  float x;  // cos A
  float y;  // |sin A| sin B
  float z;  // sin A cos B
};

// With A = xzarc and B = yzarc in radians, the direction is
// (cos A, |sin A| sin B, sin A cos B): the y component takes its sign from
// sin B alone, so turning left or right never points the heading down.
struct Heading {
  float xzarc = 90;  // degrees from +x; turned by left and right
  float yzarc = 90;  // degrees in the y-z plane from +z towards +y; turned by in and out

  // The turn a command names, by the steps in degrees: i and o in and out
  // (yzarc down and up), l and r left and right (xzarc up and down); any
  // other command leaves the heading as it is.
  void Turn(char command, float xz_step, float yz_step) {
    if (command == 'i') yzarc = yzarc - yz_step;
    if (command == 'o') yzarc = yzarc + yz_step;
    if (command == 'l') xzarc = xzarc + xz_step;
    if (command == 'r') xzarc = xzarc - xz_step;
  }
  // The scaling a command names by tenths, at 64 bits: X the first angle,
  // Y the second; any other command leaves the heading as it is.
  void Scale(char command, float tenths) {
    if (command == 'X') xzarc = ExtScaleByTenths(xzarc, tenths);
    if (command == 'Y') yzarc = ExtScaleByTenths(yzarc, tenths);
  }

  // Each component on its own: the definition the rest must match.
  float XComponent() const;
  float YComponent() const;
  float ZComponent() const;

  // All three, from one sine-and-cosine of each angle.
  Direction ToDirection() const;
  // The same from the sine and cosine of A and B, the doubles the
  // components take, with the same roundings.
  static Direction FromSinCos(double sin_a, double cos_a, double sin_b, double cos_b);
  // The same Direction as FromSinCos would give for the correctly rounded
  // doubles, from estimates within error * |estimate| of them, each of
  // their sign and 0 or at least 2^-500 in magnitude (so that a product of
  // two is 0 or normal): true when every float is certain, false when one
  // could go either way.
  static bool FromEstimates(double sin_a, double cos_a, double sin_b, double cos_b, double error,
                            Direction* out);
  // FromEstimates in its two parts. The floats of A alone: the x component
  // and A's sine as a float, which the y component takes.
  static bool DecideOwnFloats(double sin_a, double cos_a, double error, float* x,
                              float* sin_a_float);
  // Then y and z, from those and the estimates of B.
  static bool DecideProducts(float sin_a_float, double sin_a, double sin_b, double cos_b,
                             double error, float* y, float* z);
};

// Not fabs: -0 compares equal to 0 and stays -0, and a NaN compares false
// and comes back with its sign flipped, where fabs would clear it. Both
// reach the file, through the sign of the y component and the NaN's text.
inline float NegateUnlessAtLeastZero(float n) { return n >= 0 ? n : -n; }

// Inline, as the decisions run for every new heading.
namespace heading_detail {

// Covers the roundings of forming the interval's ends, and of a double
// product in place of the value it stands for: 3 * 2^-53 and less.
constexpr double kSlack = 0x1p-50;

// The float of every double in [v - w |v|, v + w |v|], when there is one.
// Rounding to float is monotonic, so the ends decide for all between; and
// an extended-precision product rounded to float is decided the same way,
// since the ends are doubles and rounding to 64 bits cannot carry a value
// past a double. Bits are compared, so that -0 and 0 differ.
inline bool OneFloat(double v, double w, float* out) {
  const double spread = std::fabs(v) * w;  // +0 for either zero
  const float low = static_cast<float>(v - spread);
  // v + spread, written so that a zero v keeps its sign at both ends.
  const float high = static_cast<float>(-(-v - spread));
  *out = low;
  return BitsOf(low) == BitsOf(high);
}

}  // namespace heading_detail

// Each estimate e stands for a double within error |e| of it, and a double
// product p of two estimates for a value within (2 error + error^2 +
// 2^-53) |p| of the product of the doubles.
inline bool Heading::DecideOwnFloats(double sin_a, double cos_a, double error, float* x,
                                     float* sin_a_float) {
  return heading_detail::OneFloat(cos_a, error + heading_detail::kSlack, x) &&
         heading_detail::OneFloat(sin_a, error + heading_detail::kSlack, sin_a_float);
}

inline bool Heading::DecideProducts(float sin_a_float, double sin_a, double sin_b, double cos_b,
                                    double error, float* y, float* z) {
  // sin_a_float is not NaN; where it is 0, the product is exact.
  return heading_detail::OneFloat(NegateUnlessAtLeastZero(sin_a_float) * sin_b,
                                  error + heading_detail::kSlack, y) &&
         heading_detail::OneFloat(sin_a * cos_b, 2 * error + heading_detail::kSlack, z);
}

}  // namespace arbolith

#endif
