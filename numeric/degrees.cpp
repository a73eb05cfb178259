#include "numeric/degrees.h"

#include "numeric/trig.h"

namespace arbolith {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // the double nearest pi/180

// a mod 360 for a finite a >= 0, exactly: each subtraction of 360 * 2^j
// from a value of at most twice it is exact (Sterbenz).
double Turns(double a) {
  if (a < 360) return a;
  double step = 360;
  while (step <= a / 2) step *= 2;
  for (; step >= 360; step /= 2) {
    if (a >= step) a -= step;
  }
  return a;
}

// Sine or cosine of a in [0, 90] degrees.
double SinQuadrant(double a) {
  return a > 45 ? Cos((90 - a) * kRadiansPerDegree) : Sin(a * kRadiansPerDegree);
}
double CosQuadrant(double a) {
  return a > 45 ? Sin((90 - a) * kRadiansPerDegree) : Cos(a * kRadiansPerDegree);
}

bool Finite(double x) { return x - x == 0; }

}  // namespace

double SinDegrees(double degrees) {
  if (!Finite(degrees)) return Sin(degrees);  // a NaN as Sin gives it
  const bool negative = degrees < 0 || (degrees == 0 && 1 / degrees < 0);
  double a = Turns(negative ? -degrees : degrees);
  bool flip = false;
  if (a >= 180) a -= 180, flip = true;
  if (a > 90) a = 180 - a;
  double v = SinQuadrant(a);
  if (flip && v != 0) v = -v;  // sin 180 is +0, as sin 0 is: the function stays odd
  return negative ? -v : v;
}

double CosDegrees(double degrees) {
  if (!Finite(degrees)) return Cos(degrees);
  double a = Turns(degrees < 0 ? -degrees : degrees);
  if (a >= 180) a = 360 - a;
  bool flip = false;
  if (a > 90) a = 180 - a, flip = true;
  const double v = CosQuadrant(a);
  return flip && v != 0 ? -v : v;
}

double TanDegrees(double degrees) { return SinDegrees(degrees) / CosDegrees(degrees); }

}  // namespace arbolith
