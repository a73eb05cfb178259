// Ext64: a binary floating-point value with a 64-bit significand, rounding to
// nearest even, computed with integer operations only. It reproduces the
// x87 unit under its default control word (64-bit precision, all exceptions
// masked) for the operations the turtle needs, so that the scene file's
// digits do not depend on the platform's long double:
//   conversion from float and double (exact),
//   product, sum and quotient by ten (each rounded once to 64 bits),
//   conversion to float and double (rounded once, with subnormal results
//   and overflow to infinity).
//
// NaNs follow the x87 rules, established on the hardware:
//   - an invalid operation (inf * 0, inf - inf) gives the default NaN:
//     negative, quiet bit only;
//   - one NaN operand: it is the result, quieted;
//   - two NaNs: a quiet one wins over a signalling one; between two of the
//     same kind the larger significand wins, and on equal significands the
//     positive one; the result is quieted;
//   - a value loaded onto the x87 stack from float or double is quieted by
//     the load, while a float or double used as an instruction's memory
//     operand keeps its signalling bit until the operation: FromFloat and
//     FromDouble keep it, Loaded() models the load.
//   - converting out keeps the top bits of the payload and drops the rest.
//
// The exponent is held in an int and is not limited to the x87's 15 bits.
// Precondition of every operation: its result's exponent lies within the
// x87 range (|exponent| < 16383). Every use in the turtle is one or two
// operations on floats and doubles, whose results lie within 2^-2200 and
// 2^2100.
#ifndef ARBOLITH_NUMERIC_EXT64_H
#define ARBOLITH_NUMERIC_EXT64_H

#include <cstdint>

#include "numeric/primitives.h"

namespace arbolith {

class Ext64 {
 public:
  // The value of a float or double, exactly. A signalling NaN stays
  // signalling (as an x87 memory operand does until it is used).
  static Ext64 FromFloat(float f) {
    const std::uint32_t bits = BitsOf(f);
    const std::uint32_t field = (bits >> 23) & 0xff;
    if (field - 1 < 0xfe) {  // normal
      return Ext64(Kind::kFinite, (bits >> 31) != 0, static_cast<std::int32_t>(field) - 127,
                   static_cast<std::uint64_t>(bits | 0x800000) << 40);
    }
    return FromParts((bits >> 31) != 0, static_cast<int>(field), bits & 0x7fffff, 23, 127, 0xff);
  }
  static Ext64 FromDouble(double d) {
    const std::uint64_t bits = BitsOf(d);
    const std::uint32_t field = static_cast<std::uint32_t>(bits >> 52) & 0x7ff;
    if (field - 1 < 0x7fe) {  // normal
      return Ext64(Kind::kFinite, (bits >> 63) != 0, static_cast<std::int32_t>(field) - 1023,
                   (bits << 11) | kTop);
    }
    return FromParts((bits >> 63) != 0, static_cast<int>(field), bits & 0xfffffffffffffu, 52, 1023,
                     0x7ff);
  }

  // The x87 register layout: sign and 15-bit biased exponent, and the
  // 64-bit significand with its explicit integer bit. Precondition for
  // FromX87Bits: not an unnormal, pseudo-denormal, pseudo-infinity or
  // pseudo-NaN (the x87 itself never makes them from these operations);
  // a denormal is accepted and normalised.
  static Ext64 FromX87Bits(std::uint16_t sign_exponent, std::uint64_t significand);
  std::uint16_t X87SignExponent() const;
  std::uint64_t X87Significand() const;

  // As an x87 load (fld) from float or double: a signalling NaN is quieted.
  Ext64 Loaded() const {
    if (kind_ != Kind::kNaN) return *this;
    return Ext64(Kind::kNaN, negative_, 0, significand_ | kQuiet);
  }

  friend Ext64 operator*(const Ext64& a, const Ext64& b);
  friend Ext64 operator+(const Ext64& a, const Ext64& b);
  // *this / 10, the ten being the integer converted exactly.
  Ext64 DividedByTen() const;

  float ToFloat() const;
  double ToDouble() const;

 private:
  enum class Kind : std::uint8_t { kZero, kFinite, kInf, kNaN };
  static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;    // the integer bit
  static constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;  // an x87 NaN's quiet bit

  Ext64(Kind kind, bool negative, std::int32_t exponent, std::uint64_t significand)
      : significand_(significand), exponent_(exponent), negative_(negative), kind_(kind) {}

  // The cases kept out of line: any operand not finite and nonzero, a
  // float or double that is not normal, a result that is not normal.
  static Ext64 FromParts(bool negative, int exponent_field, std::uint64_t fraction,
                         int fraction_bits, int bias, int max_field);
  static Ext64 MultiplySpecial(const Ext64& a, const Ext64& b);
  static Ext64 AddSpecial(const Ext64& a, const Ext64& b);
  // |big| - |small| with big's sign; |big| >= |small|, gap (their
  // exponents' difference) at most 65.
  static Ext64 Subtract(const Ext64& big, const Ext64& small, std::uint32_t gap);
  static Ext64 DefaultNaN();
  static Ext64 PropagateNaN(const Ext64& a, const Ext64& b);
  // The bits of a float or double (fraction_bits 23 or 52) without the
  // sign, for a value that is not finite or not in the normal range.
  std::uint64_t ToParts(int fraction_bits, int bias, int max_field) const;

  // Rounds hi:lo, whose top bit is set, to its top 64 bits.
  static void RoundToNearestEven(std::uint64_t* hi, std::uint64_t lo, std::int32_t* exponent) {
    if (RoundsUp(lo, kTop, *hi)) {
      if (++*hi == 0) {
        *hi = kTop;
        ++*exponent;
      }
    }
  }

  // Finite: value = significand * 2^(exponent - 63), top bit of the
  // significand set. NaN: the x87 significand, integer bit set, bit 62 the
  // quiet bit. Zero and infinity: significand and exponent unused (0).
  std::uint64_t significand_;
  std::int32_t exponent_;
  bool negative_;
  Kind kind_;
};

inline Ext64 operator*(const Ext64& a, const Ext64& b) {
  if (a.kind_ != Ext64::Kind::kFinite || b.kind_ != Ext64::Kind::kFinite) {
    return Ext64::MultiplySpecial(a, b);
  }
  std::uint64_t hi;
  std::uint64_t lo;
  Multiply64(a.significand_, b.significand_, &hi, &lo);
  // Both significands lie in [2^63, 2^64): the product in [2^126, 2^128).
  std::int32_t exponent = a.exponent_ + b.exponent_ + 1;
  if ((hi & Ext64::kTop) == 0) {
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    --exponent;
  }
  Ext64::RoundToNearestEven(&hi, lo, &exponent);
  return Ext64(Ext64::Kind::kFinite, a.negative_ != b.negative_, exponent, hi);
}

inline Ext64 operator+(const Ext64& a, const Ext64& b) {
  if (a.kind_ != Ext64::Kind::kFinite || b.kind_ != Ext64::Kind::kFinite) {
    return Ext64::AddSpecial(a, b);
  }
  const bool a_larger =
      a.exponent_ > b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ >= b.significand_);
  const Ext64& big = a_larger ? a : b;
  const Ext64& small = a_larger ? b : a;
  const std::uint32_t gap = static_cast<std::uint32_t>(big.exponent_ - small.exponent_);
  // More than 65 places down, the smaller lies below half the spacing of
  // 64-bit values on either side of big (the spacing below a power of two
  // is the finer one): the sum rounds to big. So does a shrunken length
  // against a position.
  if (gap > 65) return big;
  if (a.negative_ != b.negative_) return Ext64::Subtract(big, small, gap);
  std::int32_t exponent = big.exponent_;
  const std::uint64_t s = small.significand_;
  std::uint64_t hi = big.significand_;
  std::uint64_t lo;
  if (gap == 0) {
    lo = 0;
    hi += s;
  } else if (gap < 64) {
    lo = s << (64 - gap);
    hi += s >> gap;
  } else if (gap == 64) {
    lo = s;
  } else {  // 65: below the half of big's last place, the sum rounds to big
    lo = 0;
  }
  if (hi < big.significand_) {  // carried out of 64 bits
    // Only a gap below 64 carries, and then lo's lowest bit is clear:
    // the shift loses nothing.
    lo = (lo >> 1) | (hi << 63);
    hi = (hi >> 1) | Ext64::kTop;
    ++exponent;
  }
  Ext64::RoundToNearestEven(&hi, lo, &exponent);
  return Ext64(Ext64::Kind::kFinite, big.negative_, exponent, hi);
}

inline Ext64 Ext64::DividedByTen() const {
  if (kind_ != Kind::kFinite) return Loaded();
  // x / 10 = (x / 5) / 2. The significand times 2^k over 5 is scaled to lie
  // in [2^63, 2^64): k = 2 from 1.25 * 2^63 up, else k = 3.
  const int k = significand_ >= 0xa000000000000000u ? 2 : 3;
  const std::uint64_t n_hi = significand_ >> (64 - k);
  const std::uint64_t n_lo = significand_ << k;
  // Long division by 5 in 32-bit digits; each partial dividend is below
  // 5 * 2^32, and the quotient fits in 64 bits by the choice of k.
  std::uint64_t r = n_hi % 5;
  std::uint64_t t = (r << 32) | (n_lo >> 32);
  const std::uint64_t q1 = t / 5;
  r = t % 5;
  t = (r << 32) | (n_lo & 0xffffffffu);
  std::uint64_t q = (q1 << 32) | (t / 5);
  r = t % 5;
  std::int32_t exponent = exponent_ - 1 - k;
  // The remainder over 5 is never exactly a half: up when it is 3 or 4.
  if (r >= 3 && ++q == 0) {
    q = kTop;
    ++exponent;
  }
  return Ext64(Kind::kFinite, negative_, exponent, q);
}

inline float Ext64::ToFloat() const {
  std::uint32_t bits;
  const std::int32_t field = exponent_ + 127;
  if (kind_ == Kind::kFinite && field >= 1 && field < 0xff) {
    std::uint64_t kept = significand_ >> 40;
    const std::uint64_t tail = significand_ & ((std::uint64_t{1} << 40) - 1);
    if (RoundsUp(tail, std::uint64_t{1} << 39, kept)) ++kept;  // a normal float result
    // kept's integer bit adds one to field - 1; a carry out of the
    // significand adds one more, and may reach infinity exactly.
    bits = static_cast<std::uint32_t>((static_cast<std::uint64_t>(field - 1) << 23) + kept);
  } else {
    bits = static_cast<std::uint32_t>(ToParts(23, 127, 0xff));
  }
  bits |= negative_ ? 0x80000000u : 0;
  return FloatFromBits(bits);
}

inline double Ext64::ToDouble() const {
  std::uint64_t bits;
  const std::int32_t field = exponent_ + 1023;
  if (kind_ == Kind::kFinite && field >= 1 && field < 0x7ff) {
    std::uint64_t kept = significand_ >> 11;
    const std::uint64_t tail = significand_ & 0x7ff;
    if (RoundsUp(tail, 0x400, kept)) ++kept;  // a normal double result
    bits = (static_cast<std::uint64_t>(field - 1) << 52) + kept;
  } else {
    bits = ToParts(52, 1023, 0x7ff);
  }
  bits |= negative_ ? kTop : 0;
  return DoubleFromBits(bits);
}

}  // namespace arbolith

#endif
