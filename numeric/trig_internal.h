// The pieces of Sin and Cos, shared by their two files, the estimates the
// direction cache decides from (trig_estimate.h), and their tests and tools.
#ifndef ARBOLITH_NUMERIC_TRIG_INTERNAL_H
#define ARBOLITH_NUMERIC_TRIG_INTERNAL_H

#include <cstdint>

#include "numeric/primitives.h"

namespace arbolith {
namespace trig {

// Below these magnitudes the correctly rounded results are x and 1 (the
// proofs are in trig.cpp).
constexpr double kSinIsX = 0x1p-26;
constexpr double kCosIsOne = 0x1p-27;

// The fast path: sin and cos of a finite x with |x| >= kCosIsOne, as
// double-doubles hi + lo with an error bound err: the exact value lies in
// [hi + lo - err, hi + lo + err].
struct Approx {
  double hi;
  double lo;
  double err;
};
void Approximate(double x, Approx* sin_x, Approx* cos_x);

// The nearest double to a value in [hi + lo - err, hi + lo + err], when the
// whole interval rounds to one double; false when it does not.
bool RoundsUniquely(const Approx& a, double* out);

// The slow path: the correctly rounded sine (cosine = false) or cosine of a
// finite x with |x| >= kCosIsOne, in wide fixed point; precise enough for
// every case the fast path leaves undecided.
double SlowSinOrCos(double x, bool cosine);
// The same with at most max_words words of fraction (1 to 64): where even
// those leave the rounding open, the nearest double to the wide value, with
// its sign. The tests reach that last answer through a small limit.
double SlowSinOrCosWithin(double x, bool cosine, int max_words);

}  // namespace trig
}  // namespace arbolith

#endif
