// The pieces of Sin and Cos, for their own tests and tools only.
#ifndef ARBOLITH_NUMERIC_TRIG_INTERNAL_H
#define ARBOLITH_NUMERIC_TRIG_INTERNAL_H

#include <cstdint>
#include <cstring>

namespace arbolith {
namespace trig {

// A double's bits and back.
inline uint64_t BitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
inline double FromBits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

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

// 64 x 64 -> 128-bit product, with a portable branch for compilers without
// a 128-bit integer type (ARBOLITH_TRIG_PORTABLE forces it for testing).
void Mul64(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo);
void Mul64Portable(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo);

}  // namespace trig
}  // namespace arbolith

#endif
