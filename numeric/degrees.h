// Sine, cosine and tangent of an angle in degrees, as an L-system's
// expressions take them. The angle is first reduced exactly, by
// subtractions that IEEE arithmetic carries out without rounding, to one
// of 0 to 45 degrees, so that the whole and half quadrants give the exact
// values (sin 90 = 1, cos 90 = 0, sin 180 = 0) and the symmetries hold bit
// for bit (sin -x = -sin x); the reduced angle is then multiplied once by
// the double nearest pi/180 and given to the correctly rounded Sin or Cos.
// The tangent is the quotient of the two, so tan 90 is infinite.
#ifndef ARBOLITH_NUMERIC_DEGREES_H
#define ARBOLITH_NUMERIC_DEGREES_H

namespace arbolith {

double SinDegrees(double degrees);
double CosDegrees(double degrees);
double TanDegrees(double degrees);

}  // namespace arbolith

#endif
