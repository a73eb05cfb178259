// The turtle's heading: two angles in degrees, never reduced to a range,
// and the unit direction they give.
#ifndef ARBOLITH_MODEL_HEADING_H
#define ARBOLITH_MODEL_HEADING_H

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

  // Each component on its own: the definition the rest must match.
  float xcomponent() const;
  float ycomponent() const;
  float zcomponent() const;

  // All three, from one sine-and-cosine of each angle.
  Direction direction() const;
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
};

// Not fabs: -0 compares equal to 0 and stays -0, and a NaN compares false
// and comes back with its sign flipped, where fabs would clear it. Both
// reach the file, through the sign of the y component and the NaN's text.
inline float NegateUnlessAtLeastZero(float n) { return n >= 0 ? n : -n; }

}  // namespace arbolith

#endif
