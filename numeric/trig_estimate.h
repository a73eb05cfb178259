// Sine and cosine estimated in plain double arithmetic, several times
// cheaper than the correctly rounded ones, with a bound that says how far
// the correctly rounded doubles can be: enough to decide most floats made
// from them without knowing their last bits.
//
// Defined here, inline: it runs once for every new heading, and a call
// would cost a fifth of it in saved and restored registers.
#ifndef ARBOLITH_NUMERIC_TRIG_ESTIMATE_H
#define ARBOLITH_NUMERIC_TRIG_ESTIMATE_H

#include <cmath>
#include <cstdint>

#include "numeric/trig_internal.h"
#include "numeric/trig_tables.h"

namespace arbolith {

// When EstimateSinCos returns true, Sin(x) and Cos(x) lie within
// kEstimateError * |estimate| of *sin_x and *cos_x; each estimate has the
// sign of the value it stands for and is 0 or at least 2^-500 in magnitude,
// so that a product of two is 0 or a normal double.
constexpr double kEstimateError = 0x1p-47;

// False, with nothing written, for arguments outside the range the bound is
// proven for (non-finite, from 1.5 * 2^20 up, or nonzero below 2^-500 in
// magnitude) and where a result of a larger argument would be below 2^-40:
// use Sin and Cos there. Below 2^-27 the results are Sin's and Cos's own.
inline bool EstimateSinCos(double x, double* sin_x, double* cos_x);

// How it works, and why the bound holds.
//
// The reduction and the table are those of trig.cpp's moderate path,
// applied to x with its sign; the evaluation drops the double-double parts.
//
// Error bound. Let |x| be in [kCosIsOne, kModerate), n the step count, d
// the computed remainder and d* the exact x - n pi/1024 (|d*| <= pi/2048
// (1 + 2^-22) < 2^-9.34). Every step is symmetric in the sign of x.
//  - t1 = x - n kStep1 is exact (as in trig.cpp). t2 = t1 - n kStep2 is
//    exact too: n kStep2 is exact and a multiple of 2^-56; for n = 0 every
//    product is zero, and for n != 0, |x| >= pi/2048 > 2^-10 so ulp(x) >=
//    2^-62, t1 and t2 are multiples of 2^-62 and |t2| < 2^-9: 53 bits hold
//    it.
//  - t3 = t2 - n kStep3 (the product exact) and d = t3 - n kStep4 (the
//    product within 2^-53 of itself, |n kStep4| < 2^-51.4) round once each:
//    |t3 - t3*| <= 2^-53 |t3| <= 2^-53 (|d| + 2^-51.4), |d - d*| <= that +
//    2^-53 |d| + 2^-104.4 + 2^-106.7 (pi/1024 beyond kStep4, times n):
//    below 2^-52 |d| (1 + 2^-20) + 2^-102.
//  - The table's hi parts are within 2^-53 of sin t and cos t, relative.
//  - s = a + (b d + (a pc + b ps)) and c = b - (a d - (b pc - a ps)) with
//    pc, ps the series for cos d - 1 (to d^4) and sin d - d (to d^5): the
//    first omitted terms are below 2^-65 and 2^-77. Their own roundings
//    enter at 2^-52 of terms below 2^-19.6 max(S, C). Here {|a|, |b|} =
//    {S, C}, the table's sin t and cos t: up to sign each result is S cos d
//    +- C sin d (sine-like) or C cos d -+ S sin d (cosine-like).
//  - Sine-like with i >= 1: S >= sin(pi/1024), |C d| <= pi/2048 (1 + 2^-22),
//    so the result is at least half of S and at least |C d|; the roundings
//    of S, C d, the inner sum and the outer sum are each below 2^-53 of
//    something at most twice the result: 8 * 2^-53 in all, and the
//    reduction's 2^-52 |d| <= 2^-52 of the result. For i = 0 (S = 0, C =
//    1), the result is d + ps and every error is relative to d.
//    Cosine-like: C >= 0.7 and |S d| < 2^-9.3: below 4 * 2^-53.
//  So the estimate is within 2^-49.4 of the exact value, relative, plus
//  2^-102 absolute; the correctly rounded double is within 2^-53 of the
//  exact value. Refusing results below 2^-40 turns the absolute part into
//  2^-62 relative: the correctly rounded double lies within 2^-49.2 of the
//  estimate. kEstimateError = 2^-47 leaves a margin of four.
namespace estimate {

constexpr double kModerate = 0x1.8p20;  // as in trig.cpp: |n| stays below 2^29
constexpr double kSmallest = 0x1p-40;   // below it the absolute part would matter
constexpr double kTiny = 0x1p-500;      // see EstimateSinCos

}  // namespace estimate

inline bool EstimateSinCos(double x, double* sin_x, double* cos_x) {
  using estimate::kModerate;
  using estimate::kSmallest;
  using estimate::kTiny;
  const double ax = std::fabs(x);
  if (ax < trig::kCosIsOne) {
    // Sin and Cos give x and 1 here: exact, not estimates. Zero keeps its
    // sign; below kTiny a product of two results could leave the normal
    // doubles, where a product's rounding is no longer relative.
    if (ax != 0 && ax < kTiny) return false;
    *sin_x = x;
    *cos_x = 1;
    return true;
  }
  // Also false for NaN, whose comparisons all fail.
  if (!(ax < kModerate)) return false;
  // x itself is reduced, sign and all: x = n pi/1024 + d with n the nearest
  // integer, negative for a negative x, and every step above is symmetric.
  const double shifter = 0x1.8p52;
  const double n = (x * trig::kInverseStep + shifter) - shifter;
  const double t2 = (x - n * trig::kStep1) - n * trig::kStep2;
  const double d = (t2 - n * trig::kStep3) - n * trig::kStep4;

  // n = 512 Q + j with j in 0 .. 511 (two's complement, so for a negative n
  // too), and x = Q pi/2 + t_j + d. For j >= 257 the angle is taken from
  // the next quadrant: x = (Q + 1) pi/2 - t_(512-j) + d.
  const uint64_t steps = static_cast<uint64_t>(static_cast<int64_t>(n));
  const unsigned j = static_cast<unsigned>(steps & 511);
  const unsigned fold = (j + 255) >> 9;  // 1 for j >= 257
  const unsigned q = (static_cast<unsigned>(steps >> 9) + fold) & 3;
  const trig::SinCosPoint& t = trig::kSinCosTable[fold ? 512 - j : j];
  // Within the quadrant, sin and cos of +-t + d are a0 cos d + b0 sin d
  // and b0 cos d - a0 sin d with (a0, b0) = (+-sin t, cos t). Quadrant q
  // turns (sin, cos) into (cos, -sin), (-sin, -cos), (-cos, sin) for q =
  // 1 .. 3, which is the same form with (a, b) = (b0, -a0), (-a0, -b0),
  // (-b0, a0). All of it is sign bits and a swap, decided from n alone and
  // ready before d is.
  const uint64_t a0 = BitsOf(t.sin_hi) ^ (static_cast<uint64_t>(fold) << 63);
  const uint64_t b0 = BitsOf(t.cos_hi);
  const bool swap = (q & 1) != 0;
  const uint64_t negate_a = static_cast<uint64_t>(q >> 1) << 63;
  const uint64_t negate_b = static_cast<uint64_t>(((q + 1) >> 1) & 1) << 63;
  const double a = DoubleFromBits((swap ? b0 : a0) ^ negate_a);
  const double b = DoubleFromBits((swap ? a0 : b0) ^ negate_b);

  const double d2 = d * d;
  const double ps = d * d2 * (-1.0 / 6 + d2 * (1.0 / 120));  // sin d - d
  const double pc = d2 * (-0.5 + d2 * (1.0 / 24));           // cos d - 1
  const double s = a + (b * d + (a * pc + b * ps));
  const double c = b - (a * d - (b * pc - a * ps));
  if (!(std::fabs(s) >= kSmallest && std::fabs(c) >= kSmallest)) return false;
  *sin_x = s;
  *cos_x = c;
  return true;
}

}  // namespace arbolith

#endif
