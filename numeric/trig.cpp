// Correctly rounded sine and cosine: the fast path and the dispatch.
//
// 1. Reduction. |x| = (4N + q + f) * pi/2 with q in 0..3 and f in [0, 1),
//    from the integer product of x's 53-bit significand with a 256-bit
//    window of the bits of 2/pi (Payne and Hanek's method), so that a
//    heading of 10^36 degrees costs what one of 10 does; arguments below
//    1.5 * 2^20 take step 2's shorter way instead. f is kept to 128 bits. When f > 1/2 the angle is
//    taken from the next quadrant: |x| = (4N + q + 1) * pi/2 - (1 - f) * pi/2.
// 2. Table. With f in [0, 1/2] and i the nearest integer to 512 f, the
//    reduced angle f * pi/2 = t_i + d with t_i = i * pi/1024 and
//    |d| <= pi/2048; d comes from the integer f - i/512, which is exact.
//    sin and cos of t_i are in trig_tables.h as double-doubles. Moderate
//    arguments (below 1.5 * 2^20) get t_i and d straight from x - n pi/1024
//    with the constant in four parts, which is shorter.
// 3. Evaluation. sin(t + d) = S + C d + S (cos d - 1) + C (sin d - d) and
//    cos(t + d) = C - S d + C (cos d - 1) - S (sin d - d): the leading
//    terms in double-double, the two small series in double.
// 4. Rounding test. The error bound below decides whether hi + lo rounds
//    like every value within the bound; if not (about one call in a few
//    thousand), trig_slow.cpp computes the result in wide fixed point.
#include "numeric/trig.h"

#include <cstdint>
#include <cstring>

#include "numeric/inlining.h"
#include "numeric/trig_internal.h"
#include "numeric/trig_tables.h"

namespace arbolith {

namespace trig {

namespace {

// x with its sign bit flipped where mask has it (mask is 0 or the sign bit):
// a sign that depends on the argument without a branch on it.
double FlipSign(double x, uint64_t mask) { return DoubleFromBits(BitsOf(x) ^ mask); }

// a where mask is all ones, b where it is zero.
double Select(uint64_t mask, double a, double b) {
  return DoubleFromBits((BitsOf(a) & mask) | (BitsOf(b) & ~mask));
}

constexpr uint64_t kSignBit = uint64_t{1} << 63;

// 2^e for a normal result, exactly.
double Pow2(int e) { return DoubleFromBits(static_cast<uint64_t>(e + 1023) << 52); }

// Error-free transformations (Dekker, Knuth). Without fused multiply-add the
// exact product needs the operands split into 26-bit halves (Veltkamp).
struct DD {
  double hi;
  double lo;
};

// |a| >= |b| or a == 0: a + b = s + err exactly.
DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return DD{s, b - (s - a)};
}

// a + b = s + err exactly, whatever their magnitudes (Knuth).
DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return DD{s, (a - (s - bb)) + (b - bb)};
}

void Split(double a, double* hi, double* lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}

// a * b = p + err exactly, with a = ah + al and b = bh + bl already split
// (no overflow or underflow for the values here).
DD TwoProdSplit(double a, double ah, double al, double b, double bh, double bl) {
  const double p = a * b;
  return DD{p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD TwoProd(double a, double b) {
  double ah, al, bh, bl;
  Split(a, &ah, &al);
  Split(b, &bh, &bl);
  return TwoProdSplit(a, ah, al, b, bh, bl);
}

// Quadrant, direction and the 128-bit part of the reduced angle.
struct Reduced {
  unsigned quadrant;   // of the angle, mod 4, after folding
  uint64_t fold_sign;  // kSignBit when the angle is quadrant * pi/2 - r, not + r
  unsigned index;      // i: r = t_i + d
  DD d;                // radians: |d| <= pi/2048 (1 + 2^-22), |d.lo| <= max(2^-53 |d.hi|, 2^-51.5)
  double abs_err;      // bound on |d - exact d|, beyond d's relative 2^-103
};

// Below this the reduction subtracts n * pi/1024 for the nearest integer n
// < 2^29 in four parts (Cody and Waite); the integers from 2/pi take over
// above it.
constexpr double kModerate = 0x1.8p20;  // 1572864 * 1024/pi < 5.13e8 < 2^29

// Precondition: 0 <= ax < kModerate.
ARBOLITH_ALWAYS_INLINE Reduced ReduceModerate(double ax) {
  // n = nearest integer to ax * 1024/pi, up to the product's rounding: the
  // computed product is within 2^-23 of the exact one, so |d| below is at
  // most pi/2048 (1 + 2^-22).
  const double shifter = 0x1.8p52;
  const double n = (ax * kInverseStep + shifter) - shifter;
  const uint64_t steps = static_cast<uint64_t>(n);
  // ax = n pi/1024 + d = q pi/2 + j pi/1024 + d with j = n mod 512; for
  // j > 256 the angle is taken from the next quadrant: (q + 1) pi/2 -
  // ((512 - j) pi/1024 - d).
  const unsigned j = static_cast<unsigned>(steps & 511);
  const unsigned fold = (j + 255) >> 9;  // 1 for j >= 257
  Reduced r;
  r.quadrant = (static_cast<unsigned>(steps >> 9) + fold) & 3;
  r.fold_sign = static_cast<uint64_t>(fold) << 63;
  r.index = fold ? 512 - j : j;
  // n * kStep1 .. n * kStep3 are exact (29 + 24 bits), and so is
  // ax - n * kStep1: for n >= 1 the two are within a factor of two of each
  // other (Sterbenz). The two TwoSums are exact; |a.lo|, |b.lo| < 2^-63 and
  // |n * kStep4| < 2^-51.6. What is left: the rounding of n * kStep4 and of
  // the subtraction (< 2^-104.5 each), of a.lo + b.lo (< 2^-115) and the
  // rest of pi/1024 times n (< 2^-106.7): d is within 2^-103 of
  // ax - n pi/1024.
  const double t1 = ax - n * kStep1;
  const DD a = TwoSum(t1, -(n * kStep2));
  const DD b = TwoSum(a.hi, -(n * kStep3));
  // Left unnormalized, which the evaluation allows: |lo| < 2^-51.5.
  r.d = DD{b.hi, (a.lo + b.lo) - n * kStep4};
  r.d.hi = FlipSign(r.d.hi, r.fold_sign);
  r.d.lo = FlipSign(r.d.lo, r.fold_sign);
  r.abs_err = 0x1p-103;
  return r;
}

// Precondition: ax finite, ax >= kModerate (its one caller's bound). The
// argument below holds from 2^-28 up, where the exponent e is >= -80.
// Out of line: the moderate path, the common one, stays small when inlined.
ARBOLITH_NOINLINE Reduced Reduce(double ax) {
  const uint64_t bits = BitsOf(ax);
  const int biased = static_cast<int>(bits >> 52);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = biased - 1075;  // ax = m * 2^e

  // Bits of 2/pi of weight 2^-j with j <= e - 2 add multiples of 4 to
  // ax * 2/pi and are skipped a whole 32-bit word at a time.
  int skip = e - 2;
  skip &= ~(skip >> 31);  // max(e - 2, 0), without a branch
  const int k0 = skip >> 5;
  uint64_t window[4];  // little-endian 256-bit window: words k0 .. k0+7
  for (int j = 0; j < 4; ++j) {
    window[3 - j] = (uint64_t{kTwoOverPi[k0 + 2 * j]} << 32) | kTwoOverPi[k0 + 2 * j + 1];
  }
  uint64_t prod[7] = {0, 0, 0, 0, 0, 0, 0};  // m * window, little-endian; room to read past
  uint64_t carry = 0;
  for (int j = 0; j < 4; ++j) {
    uint64_t hi, lo;
    Multiply64(m, window[j], &hi, &lo);
    lo += carry;
    hi += lo < carry;
    prod[j] = lo;
    carry = hi;
  }
  prod[4] = carry;
  // ax * 2/pi = prod * 2^(e - 32 k0 - 256) + tail, and the bit of prod with
  // weight 1 is b0, in [223, 336] for the exponents allowed. The tail of 2/pi
  // after the window adds less than 2^(53 + 33 - 256) = 2^-170.
  const int b0 = 256 - e + 32 * k0;
  auto bits_at = [&prod](int pos) {  // the 64 bits of prod from bit pos (< 384) up
    const int w = pos >> 6;
    const int s = pos & 63;
    return (prod[w] >> s) | ((prod[w + 1] << 1) << (63 - s));
  };
  Reduced r;
  r.quadrant = static_cast<unsigned>(bits_at(b0) & 3);
  // f * 2^128, truncated: f is low by less than 2^-128 + 2^-170.
  uint64_t fhi = bits_at(b0 - 64);
  uint64_t flo = bits_at(b0 - 128);
  // f := 1 - f when f > 1/2: the 128-bit negation, through a mask.
  const uint64_t fold = 0 - (fhi >> 63);
  r.fold_sign = fold & kSignBit;
  flo = (flo ^ fold) - fold;
  fhi = (fhi ^ fold) + (fold & (flo == 0));
  r.quadrant = (r.quadrant + (fold & 1)) & 3;
  // Invariant: f = fhi:flo / 2^128 is in [0, 1/2], with an absolute error
  // below 2^-127.9 from the truncations.
  r.index = static_cast<unsigned>((fhi + (uint64_t{1} << 54)) >> 55);
  // delta = f - i/512, exact, |delta| <= 2^-10: as sign and 128-bit magnitude.
  uint64_t dhi = fhi - (static_cast<uint64_t>(r.index) << 55);
  uint64_t dlo = flo;
  const uint64_t negative = 0 - (dhi >> 63);
  dlo = (dlo ^ negative) - negative;
  dhi = (dhi ^ negative) + (negative & (dlo == 0));
  double delta_hi = 0;
  double delta_lo = 0;
  if (dhi | dlo) {
    // Normalize so that bit 127 is set, then take 53 + 53 bits: the rest is
    // below 2^-105 of the value.
    int shift;
    uint64_t top, rest;
    if (dhi) {
      shift = LeadingZeros(dhi);
      top = (dhi << shift) | ((dlo >> 1) >> (63 - shift));
      rest = dlo << shift;
    } else {
      shift = 64 + LeadingZeros(dlo);
      top = dlo << (shift - 64);
      rest = 0;
    }
    // value = (top * 2^64 + rest) * 2^(-128 - shift)
    delta_hi = static_cast<double>(top >> 11) * Pow2(11 + 64 - 128 - shift);
    delta_lo = static_cast<double>(((top & 0x7ff) << 42) | (rest >> 22)) * Pow2(22 - 128 - shift);
  }
  // d = delta * pi/2, relative error below 2^-103 on top of delta's own.
  DD p = TwoProd(delta_hi, kPiOverTwoHi);
  p.lo += delta_hi * kPiOverTwoLo + delta_lo * kPiOverTwoHi;
  r.d = FastTwoSum(p.hi, p.lo);
  r.d.hi = FlipSign(r.d.hi, negative & kSignBit);
  r.d.lo = FlipSign(r.d.lo, negative & kSignBit);
  r.abs_err = 0x1p-125;
  return r;
}

// The error bound of the fast path (see Approximate), relative to |hi|; an
// absolute part comes from the reduction.
constexpr double kRelativeError = 0x1p-66;

ARBOLITH_ALWAYS_INLINE void ApproximateInline(double x, Approx* sin_x, Approx* cos_x) {
  const uint64_t x_sign = BitsOf(x) & kSignBit;
  const double ax = FlipSign(x, x_sign);
  const Reduced red = ax < kModerate ? ReduceModerate(ax) : Reduce(ax);
  const SinCosPoint& t = kSinCosTable[red.index];
  const double dh = red.d.hi;
  const double dl = red.d.lo;

  // |d| <= delta := pi/2048 (1 + 2^-22) < 2^-9.34, so the series need few
  // terms: the first omitted ones, d^9/9! and d^8/8!, are below 2^-93 of d
  // and of 1. They are evaluated in double from d2 = dh (dh + 2 dl), within
  // 2^-52 + (dl/dh)^2 of d^2 relative, and ds = dh + dl. dl need not be
  // below 2^-53 |dh|: it is at most that or 2^-51.5, and where it is left
  // out below its share of the error is a multiple of dl^2 < 2^-103, below
  // 2^-93 of any result it enters.
  const double d2 = dh * (dh + 2 * dl);
  const double ds = dh + dl;
  const double ps = ds * d2 * (-1.0 / 6 + d2 * (1.0 / 120 - d2 * (1.0 / 5040)));  // sin d - d
  const double pc = d2 * (-0.5 + d2 * (1.0 / 24 - d2 * (1.0 / 720)));             // cos d - 1

  double dh_top, dh_bottom;
  Split(dh, &dh_top, &dh_bottom);

  // sin r = S + C d + S pc + C ps.
  DD cd = TwoProdSplit(t.cos_hi, t.cos_top, t.cos_bottom, dh, dh_top, dh_bottom);
  cd.lo += t.cos_hi * dl + t.cos_lo * dh;
  const double sin_tail = t.sin_lo + cd.lo + t.sin_hi * pc + t.cos_hi * ps;
  DD sr = FastTwoSum(t.sin_hi, cd.hi);  // |S| >= |C d| whenever S != 0
  sr = FastTwoSum(sr.hi, sr.lo + sin_tail);

  // cos r = C - S d + C pc - S ps.
  DD sd = TwoProdSplit(t.sin_hi, t.sin_top, t.sin_bottom, dh, dh_top, dh_bottom);
  sd.lo += t.sin_hi * dl + t.sin_lo * dh;
  const double cos_tail = t.cos_lo - sd.lo + t.cos_hi * pc - t.sin_hi * ps;
  DD cr = FastTwoSum(t.cos_hi, -sd.hi);  // C >= 0.7 > |S d|
  cr = FastTwoSum(cr.hi, cr.lo + cos_tail);

  // Error bound. Let R be the exact result and delta as above.
  //  - The reduction: r is known to within 2^-127.2 (2/pi path) or 2^-103
  //    (pi/1024 path) absolute, d to a relative 2^-103 on the 2/pi path;
  //    sin and cos are 1-Lipschitz.
  //  - The double-double products C d and S d are within 2^-103 of
  //    themselves relative; the table's values within 2^-106.
  //  - S pc: |pc| <= delta^2/2 < 2^-19.6 and the roundings of d2, the
  //    polynomial and the product put the term within 2^-51 + 2^-53 of
  //    itself: off by less than 2^-70.4 S. C ps: |ps| <= delta^3/6 < 2^-30.6,
  //    within 5 * 2^-53 < 2^-50.6 of itself (d2, ds, polynomial, products):
  //    off by less than 2^-81 C.
  //  - The three roundings of the tail sum and the one into sr.lo: each at
  //    most 2^-53 of a partial sum below 2^-19.5 max(S, C): 2^-70.5 in all.
  //  For sine with i >= 1, R >= S/2 and R >= sin(delta) > 2^-9.4: relative,
  //  below 2 (2^-70.4 + 2^-70.5) + 2^-81 / 2^-9.4 < 2^-68.3. For i = 0,
  //  S = 0, C = 1, R is about |d|, and the error of C ps relative to |d| is
  //  at most 2^-50.6 d^2/6 < 2^-71.9; the tail's roundings are far smaller.
  //  For cosine R > 0.7 and C <= 1: below 2^-69. kRelativeError = 2^-66
  //  leaves a margin of five. The absolute part is twice the reduction's
  //  bound, also when R is tiny (x near a multiple of pi/2).
  // The angle is q pi/2 + a with a = r, or a = -r when folded; sin a and
  // cos a are sign * sin r and cos r. Then sin(q pi/2 + a) is sin a, cos a,
  // -sin a, -cos a and cos(q pi/2 + a) is cos a, -sin a, -cos a, sin a for
  // q = 0 .. 3. Signs are applied as factors of +-1 (exact) and the swap as
  // a selection, so that no branch depends on the argument's bits.
  const unsigned q = red.quadrant;
  const double sa_hi = FlipSign(sr.hi, red.fold_sign), sa_lo = FlipSign(sr.lo, red.fold_sign);
  const uint64_t swap = 0 - static_cast<uint64_t>(q & 1);
  const uint64_t sin_sign = (static_cast<uint64_t>(q & 2) << 62) ^ x_sign;
  const uint64_t cos_sign = static_cast<uint64_t>((q + 1) & 2) << 62;
  Approx sine{FlipSign(Select(swap, cr.hi, sa_hi), sin_sign),
              FlipSign(Select(swap, cr.lo, sa_lo), sin_sign), 0};
  Approx cosine{FlipSign(Select(swap, sa_hi, cr.hi), cos_sign),
                FlipSign(Select(swap, sa_lo, cr.lo), cos_sign), 0};
  const double abs_err = 2 * red.abs_err;
  sine.err = DoubleFromBits(BitsOf(sine.hi) & ~kSignBit) * kRelativeError + abs_err;
  cosine.err = DoubleFromBits(BitsOf(cosine.hi) & ~kSignBit) * kRelativeError + abs_err;
  if (sin_x) *sin_x = sine;
  if (cos_x) *cos_x = cosine;
}

ARBOLITH_ALWAYS_INLINE bool RoundsUniquelyInline(const Approx& a, double* out) {
  // Rounding is monotonic, so if both ends of the interval round to one
  // double, so does every value in it. hi + (lo -+ err) is the correctly
  // rounded sum of hi and the rounded lo -+ err; that inner rounding moves
  // the ends by at most 2^-53 |lo -+ err| < 2^-105 |hi|, which the bound's
  // margin covers.
  const double below = a.hi + (a.lo - a.err);
  const double above = a.hi + (a.lo + a.err);
  *out = below;
  return below == above;  // the line that decides: one double for the whole interval
}

}  // namespace

void Approximate(double x, Approx* sin_x, Approx* cos_x) { ApproximateInline(x, sin_x, cos_x); }

bool RoundsUniquely(const Approx& a, double* out) { return RoundsUniquelyInline(a, out); }

namespace {

// The results for arguments that need no arithmetic, as x86_64 Linux gives
// them: a NaN quieted with its sign and payload kept; the one default NaN,
// negative on x86, for an infinity. Built from bits, not from x - x, so that
// a platform with another default NaN gives the same.
bool Special(double x, double* result) {
  const uint64_t bits = BitsOf(x);
  if ((bits & 0x7ff0000000000000u) != 0x7ff0000000000000u) return false;
  const bool is_nan = (bits & 0x000fffffffffffffu) != 0;
  *result = DoubleFromBits(is_nan ? bits | 0x0008000000000000u : 0xfff8000000000000u);
  return true;
}

double Magnitude(double x) { return x < 0 ? -x : x; }

}  // namespace

}  // namespace trig

// |x| < 2^-26: |sin x - x| <= |x|^3/6 < 2^-52 |x| / 6, less than half the gap
// from |x| to the next double towards zero (at least 2^-54 |x|), so sin x
// rounds to x; this includes +-0 with its sign, and subnormals.
double Sin(double x) {
  double result;
  if (trig::Special(x, &result)) return result;
  if (trig::Magnitude(x) < trig::kSinIsX) return x;
  trig::Approx s;
  trig::ApproximateInline(x, &s, nullptr);
  if (trig::RoundsUniquelyInline(s, &result)) return result;
  return trig::SlowSinOrCos(x, false);
}

// |x| < 2^-27: 0 <= 1 - cos x <= x^2/2 < 2^-55, below half the gap under 1
// (2^-54), so cos x rounds to 1.
double Cos(double x) {
  double result;
  if (trig::Special(x, &result)) return result;
  if (trig::Magnitude(x) < trig::kCosIsOne) return 1.0;
  trig::Approx c;
  trig::ApproximateInline(x, nullptr, &c);
  if (trig::RoundsUniquelyInline(c, &result)) return result;
  return trig::SlowSinOrCos(x, true);
}

void SinCos(double x, double* s, double* c) {
  double result;
  if (trig::Special(x, &result)) {
    *s = result;
    *c = result;
    return;
  }
  if (trig::Magnitude(x) < trig::kCosIsOne) {  // both proofs above apply
    *s = x;
    *c = 1.0;
    return;
  }
  trig::Approx sa, ca;
  trig::ApproximateInline(x, &sa, &ca);
  if (!trig::RoundsUniquelyInline(sa, s)) *s = trig::SlowSinOrCos(x, false);
  if (!trig::RoundsUniquelyInline(ca, c)) *c = trig::SlowSinOrCos(x, true);
}

}  // namespace arbolith
