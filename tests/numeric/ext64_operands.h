// Seeded operands for comparing Ext64 with the x87 unit, drawn to hit the
// hard classes: exact midpoints of the 64-bit results and of the roundings
// to float and double, and values one ulp either side; subnormals and the
// largest finite values; both zeros and infinities; quiet and signalling
// NaNs of both signs with varied payloads. Shared by the unit test (a few
// million operands) and tools/extended_compare (billions).
#ifndef ARBOLITH_TESTS_NUMERIC_EXT64_OPERANDS_H
#define ARBOLITH_TESTS_NUMERIC_EXT64_OPERANDS_H

#include <cstdint>

#include "numeric/primitives.h"

namespace arbolith_test {

// An x87 register's bits.
struct X87Bits {
  std::uint16_t sign_exponent;
  std::uint64_t significand;
};

using arbolith::BitsOf;
using arbolith::DoubleFromBits;
using arbolith::FloatFromBits;

class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : state_(seed) {}

  // splitmix64: fast, and the same sequence on every platform.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0 (the bias is irrelevant here).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((Next() >> 32) % n); }
  bool Coin() { return (Next() >> 63) != 0; }

  float Float() { return FloatFromBits(static_cast<std::uint32_t>(Ieee(23, 8))); }
  double Double() { return DoubleFromBits(Ieee(52, 11)); }

  // An x87 value of any class, with exponents far beyond double's range
  // but results that stay inside the x87's.
  X87Bits Ext() {
    const std::uint16_t sign = Coin() ? 0x8000 : 0;
    switch (Below(10)) {
      case 0:
        return {sign, 0};
      case 1:
        return {static_cast<std::uint16_t>(sign | 0x7fff), std::uint64_t{1} << 63};
      case 2:
        return {static_cast<std::uint16_t>(sign | 0x7fff), NaNSignificand(63)};
      case 3: {  // a float or a double widened, as the turtle's operands are
        const double d = Coin() ? static_cast<double>(Float()) : Double();
        return Widen(d);
      }
      default: {
        const int exponent = static_cast<int>(Below(2 * 6000)) - 6000;
        return {static_cast<std::uint16_t>(sign | (16383 + exponent)), Significand64()};
      }
    }
  }

  // An x87 value whose rounding to a format with `fraction_bits` fraction
  // bits and exponent bias `bias` is a midpoint, or one unit of the 64-bit
  // significand either side of it, or exact; in the normal range, the
  // subnormal range, and around the overflow threshold.
  X87Bits ExtNearRounding(int fraction_bits, int bias) {
    int exponent;  // unbiased
    switch (Below(4)) {
      case 0:  // subnormal results, down to below half the smallest
        exponent =
            1 - bias - static_cast<int>(Below(static_cast<std::uint32_t>(fraction_bits + 3)));
        break;
      case 1:  // the largest finite values and the carry into infinity
        exponent = bias + 1 - static_cast<int>(Below(3));
        break;
      case 2:  // the smallest normal values
        exponent = 1 - bias + static_cast<int>(Below(2));
        break;
      default:
        exponent = static_cast<int>(Below(2 * static_cast<std::uint32_t>(bias))) - bias + 1;
        break;
    }
    const int field = exponent + bias;
    int shift = 63 - fraction_bits + (field >= 1 ? 0 : 1 - field);
    if (shift > 64) shift = 64;
    std::uint64_t significand = Next() | (std::uint64_t{1} << 63);
    if (Below(8) == 0) significand = ~std::uint64_t{0};  // every bit: carries everywhere
    const std::uint64_t low_mask =
        shift == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << shift) - 1;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    significand &= ~low_mask;
    switch (Below(5)) {
      case 0:
        significand |= half;
        break;
      case 1:
        significand |= half + 1;
        break;
      case 2:
        significand |= half - 1;
        break;
      case 3:  // exact, or one unit above exact
        significand |= Below(2);
        break;
      default:
        significand |= Next() & low_mask;
        break;
    }
    if ((significand >> 63) == 0) significand = std::uint64_t{1} << 63;
    const std::uint16_t sign = Coin() ? 0x8000 : 0;
    return {static_cast<std::uint16_t>(sign | (16383 + exponent)), significand};
  }

  // Two doubles whose exact product (106 bits at most) has its low k bits
  // set to a pattern near a rounding boundary: a multiple of a power of
  // two (exact at 64 bits or at 53), a half, or one either side of these.
  // With k near 42 the 64-bit rounding is hit, with k near 53 the double
  // rounding after it.
  void DoublesNearRounding(double* a, double* b) {
    const int k = 38 + static_cast<int>(Below(20));
    const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
    std::uint64_t pattern;
    switch (Below(6)) {
      case 0:
        pattern = std::uint64_t{1} << (k - 1);
        break;
      case 1:
        pattern = (std::uint64_t{1} << (k - 1)) + 1;
        break;
      case 2:
        pattern = (std::uint64_t{1} << (k - 1)) - 1;
        break;
      case 3:
        pattern = 0;
        break;
      case 4:
        pattern = 1;
        break;
      default:
        pattern = mask;
        break;
    }
    const std::uint64_t mb = (Next() >> 11) | (std::uint64_t{1} << 52) | 1;  // odd: invertible
    // ma * mb = pattern (mod 2^k): ma = pattern * mb^-1, the inverse by Newton steps.
    std::uint64_t inverse = mb;
    for (int i = 0; i < 6; ++i) inverse *= 2 - mb * inverse;
    std::uint64_t ma = (pattern * inverse) & mask;
    ma |= (Next() << k) & ((std::uint64_t{1} << 53) - 1);
    ma |= std::uint64_t{1} << 52;
    // ma's top bit was forced, which changes its low k bits only if k is 53 or more.
    const int ea = static_cast<int>(Below(200)) - 100;
    const int eb = static_cast<int>(Below(200)) - 100;
    *a = Scaled(ma, ea);
    *b = Scaled(mb, eb);
  }

  // Two floats whose exact product has exactly 25 significant bits ending
  // in a one: a float midpoint, which only the rounding of a later sum at
  // 64 bits may move.
  void FloatsAtMidpoint(float* a, float* b) {
    for (;;) {
      const int ka = 1 + static_cast<int>(Below(24));
      const int kb = 26 - ka > 24 ? 24 : 26 - ka;
      const std::uint64_t ma = ((Next() >> (64 - ka)) | (std::uint64_t{1} << (ka - 1))) | 1;
      const std::uint64_t mb = ((Next() >> (64 - kb)) | (std::uint64_t{1} << (kb - 1))) | 1;
      const std::uint64_t p = ma * mb;
      if ((p >> 24) != 1) continue;  // 25 bits exactly
      *a = static_cast<float>(Scaled(ma, static_cast<int>(Below(40)) - 20));
      *b = static_cast<float>(Scaled(mb, static_cast<int>(Below(40)) - 20));
      if (Coin()) *a = -*a;
      if (Coin()) *b = -*b;
      return;
    }
  }

  // A float base for a * b + base that lands the sum on a 64-bit midpoint
  // or one float ulp either side of one, or just decides a float midpoint.
  float BaseNear(float a, float b) {
    const double product = static_cast<double>(a) * static_cast<double>(b);  // exact
    int exponent = 0;
    if (product != 0) {
      const std::uint64_t bits = BitsOf(product);
      exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    }
    // The product's leading bit is 2^exponent; the 64-bit sum's last is
    // 2^(exponent - 63), its half 2^(exponent - 64).
    const int at = exponent - 64 + static_cast<int>(Below(5)) - 2;
    float base = static_cast<float>(Scaled(1, at));
    const std::uint32_t bits = BitsOf(base);
    switch (Below(4)) {
      case 0:
        base = FloatFromBits(bits + 1);
        break;
      case 1:
        if ((bits & 0x7fffffff) > 1) base = FloatFromBits(bits - 1);
        break;
      default:
        break;
    }
    return Coin() ? -base : base;
  }

  // A factor of ten whose quotient by ten is exact (5 * m * 2^j) or not.
  float Factor() {
    switch (Below(4)) {
      case 0: {
        const std::uint64_t m = (Next() >> 44) | 1;
        float f = static_cast<float>(Scaled(5 * m, static_cast<int>(Below(20)) - 10));
        return Coin() ? -f : f;
      }
      case 1:
        return static_cast<float>(Below(201)) - 100;  // the dialogue's modifiers
      default:
        return Float();
    }
  }

  static X87Bits Widen(double d) {
    const std::uint64_t u = BitsOf(d);
    const std::uint16_t sign = static_cast<std::uint16_t>((u >> 63) != 0 ? 0x8000 : 0);
    const int field = static_cast<int>((u >> 52) & 0x7ff);
    const std::uint64_t fraction = u & 0xfffffffffffffu;
    if (field == 0x7ff) {
      return {static_cast<std::uint16_t>(sign | 0x7fff),
              (std::uint64_t{1} << 63) | (fraction << 11)};
    }
    if (field == 0) {
      if (fraction == 0) return {sign, 0};
      // fraction * 2^-1074 = m * 2^(e - 63) with m normalised.
      int e = 63 - 1074;
      std::uint64_t m = fraction;
      while ((m >> 63) == 0) m <<= 1, --e;
      return {static_cast<std::uint16_t>(sign | (16383 + e)), m};
    }
    return {static_cast<std::uint16_t>(sign | (16383 + field - 1023)),
            ((std::uint64_t{1} << 52) | fraction) << 11};
  }

 private:
  // m * 2^e as a double, m < 2^53, by exponent arithmetic (no libm).
  static double Scaled(std::uint64_t m, int e) {
    double d = static_cast<double>(m);
    while (e > 0) d *= 2, --e;
    while (e < 0) d *= 0.5, ++e;
    return d;
  }

  std::uint64_t Significand64() {
    const std::uint64_t top = std::uint64_t{1} << 63;
    switch (Below(6)) {
      case 0:
        return top;  // a power of two
      case 1:
        return ~std::uint64_t{0};
      case 2:
        return top | 1;
      case 3: {  // a float's or a double's width, as widened operands have
        const std::uint64_t width = Coin() ? 0xffffff0000000000u : 0xfffffffffffff800u;
        return top | ((Next() >> 1) & width);
      }
      default:
        return top | Next();
    }
  }

  // An x87 NaN significand: integer bit, quiet bit or not, and a payload
  // in the bits a format of `fraction_bits` carries below its quiet bit
  // (23 float, 52 double, 63 the x87's own); never zero when signalling.
  std::uint64_t NaNSignificand(int fraction_bits) {
    const std::uint64_t quiet = Coin() ? std::uint64_t{1} << 62 : 0;
    const std::uint64_t lowest = std::uint64_t{1} << (63 - fraction_bits);
    const std::uint64_t mask = ((std::uint64_t{1} << 62) - 1) & ~(lowest - 1);
    std::uint64_t payload;
    switch (Below(4)) {
      case 0:
        payload = lowest;
        break;
      case 1:
        payload = mask;
        break;
      case 2:
        payload = Below(4) * lowest;  // few values: equal payloads meet often
        break;
      default:
        payload = Next() & mask;
        break;
    }
    if (quiet == 0 && payload == 0) payload = lowest;
    return (std::uint64_t{1} << 63) | quiet | payload;
  }

  // An IEEE value of `fraction_bits` and `exponent_bits`, by class.
  std::uint64_t Ieee(int fraction_bits, int exponent_bits) {
    const std::uint64_t sign = Coin() ? std::uint64_t{1} << (fraction_bits + exponent_bits) : 0;
    const std::uint64_t max_field = (std::uint64_t{1} << exponent_bits) - 1;
    const std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
    const std::uint64_t random_fraction = Next() & fraction_mask;
    const int bias = (1 << (exponent_bits - 1)) - 1;
    std::uint64_t field;
    std::uint64_t fraction = random_fraction;
    switch (Below(16)) {
      case 0:  // zeros
        field = 0;
        fraction = 0;
        break;
      case 1:  // infinities
        field = max_field;
        fraction = 0;
        break;
      case 2:  // NaNs: the x87 significand's payload, cut to this width
        field = max_field;
        fraction = (NaNSignificand(fraction_bits) >> (63 - fraction_bits)) & fraction_mask;
        break;
      case 3:  // subnormals, often the smallest or the largest
        field = 0;
        if (Below(3) == 0) fraction = Coin() ? 1 : fraction_mask;
        if (fraction == 0) fraction = 1;
        break;
      case 4:  // the largest finite values
        field = max_field - 1;
        fraction = fraction_mask - Below(3);
        break;
      case 5:  // the smallest normal values
        field = 1;
        fraction = Below(3);
        break;
      case 6:
      case 7:
      case 8:  // near one: the turtle's lengths, directions and angles
        field = static_cast<std::uint64_t>(bias - 12 + static_cast<int>(Below(24)));
        break;
      case 9:  // few significant bits: exact sums and products
        field = static_cast<std::uint64_t>(bias - 30 + static_cast<int>(Below(60)));
        fraction &= ~(fraction_mask >> Below(static_cast<std::uint32_t>(fraction_bits)));
        break;
      default:  // any normal exponent
        field = 1 + Below(static_cast<std::uint32_t>(max_field - 1));
        break;
    }
    return sign | (field << fraction_bits) | fraction;
  }

  std::uint64_t state_;
};

}  // namespace arbolith_test

#endif
