#include "numeric/ext64.h"

namespace arbolith {

namespace {

constexpr int kX87Bias = 16383;

}  // namespace

Ext64 Ext64::DefaultNaN() { return Ext64(Kind::kNaN, true, 0, kTop | kQuiet); }

Ext64 Ext64::PropagateNaN(const Ext64& a, const Ext64& b) {
  const Ext64* winner = &a;
  if (a.kind_ == Kind::kNaN && b.kind_ == Kind::kNaN) {
    // A quiet NaN's significand has bit 62 set and a signalling one's not,
    // so the larger significand is also the rule that a quiet NaN wins.
    if (a.significand_ != b.significand_) {
      winner = a.significand_ > b.significand_ ? &a : &b;
    } else {
      winner = a.negative_ ? &b : &a;
    }
  } else if (b.kind_ == Kind::kNaN) {
    winner = &b;
  }
  return winner->Loaded();
}

Ext64 Ext64::FromParts(bool negative, int exponent_field, std::uint64_t fraction, int fraction_bits,
                       int bias, int max_field) {
  if (exponent_field == max_field) {
    if (fraction == 0) return Ext64(Kind::kInf, negative, 0, 0);
    return Ext64(Kind::kNaN, negative, 0, kTop | (fraction << (63 - fraction_bits)));
  }
  if (exponent_field == 0) {
    if (fraction == 0) return Ext64(Kind::kZero, negative, 0, 0);
    const int shift = LeadingZeros(fraction);
    return Ext64(Kind::kFinite, negative, 1 - bias - fraction_bits + 63 - shift, fraction << shift);
  }
  const std::uint64_t significand = (std::uint64_t{1} << fraction_bits) | fraction;
  return Ext64(Kind::kFinite, negative, exponent_field - bias, significand << (63 - fraction_bits));
}

Ext64 Ext64::FromX87Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  const bool negative = (sign_exponent >> 15) != 0;
  const int field = sign_exponent & 0x7fff;
  if (field == 0x7fff) {
    if ((significand << 1) == 0) return Ext64(Kind::kInf, negative, 0, 0);
    return Ext64(Kind::kNaN, negative, 0, significand);
  }
  if (significand == 0) return Ext64(Kind::kZero, negative, 0, 0);
  if (field == 0) {
    const int shift = LeadingZeros(significand);
    return Ext64(Kind::kFinite, negative, 1 - kX87Bias - shift, significand << shift);
  }
  return Ext64(Kind::kFinite, negative, field - kX87Bias, significand);
}

std::uint16_t Ext64::X87SignExponent() const {
  int field = 0;
  if (kind_ == Kind::kInf || kind_ == Kind::kNaN) field = 0x7fff;
  if (kind_ == Kind::kFinite) field = exponent_ + kX87Bias;
  return static_cast<std::uint16_t>((negative_ ? 0x8000 : 0) | field);
}

std::uint64_t Ext64::X87Significand() const { return kind_ == Kind::kInf ? kTop : significand_; }

Ext64 Ext64::MultiplySpecial(const Ext64& a, const Ext64& b) {
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return PropagateNaN(a, b);
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::kInf || b.kind_ == Kind::kInf) {
    if (a.kind_ == Kind::kZero || b.kind_ == Kind::kZero) return DefaultNaN();
    return Ext64(Kind::kInf, negative, 0, 0);
  }
  return Ext64(Kind::kZero, negative, 0, 0);  // one of them is zero, the other finite or zero
}

Ext64 Ext64::AddSpecial(const Ext64& a, const Ext64& b) {
  if (a.kind_ == Kind::kNaN || b.kind_ == Kind::kNaN) return PropagateNaN(a, b);
  if (a.kind_ == Kind::kInf) {
    if (b.kind_ == Kind::kInf && a.negative_ != b.negative_) return DefaultNaN();
    return a;
  }
  if (b.kind_ == Kind::kInf) return b;
  if (a.kind_ == Kind::kZero) {
    // -0 + -0 is -0; every other sum of zeros is +0 when rounding to nearest.
    if (b.kind_ == Kind::kZero) return Ext64(Kind::kZero, a.negative_ && b.negative_, 0, 0);
    return b;
  }
  return a;  // b is zero
}

Ext64 Ext64::Subtract(const Ext64& big, const Ext64& small, std::uint32_t gap) {
  // The smaller operand aligned to the larger, as hi:lo. Only a gap of 65
  // loses a bit, which is folded into lo's lowest bit: the difference then
  // cancels at most one leading bit, so that sticky bit stays far below the
  // rounding position.
  std::uint64_t small_hi = 0;
  std::uint64_t small_lo = 0;
  const std::uint64_t s = small.significand_;
  if (gap == 0) {
    small_hi = s;
  } else if (gap < 64) {
    small_hi = s >> gap;
    small_lo = s << (64 - gap);
  } else if (gap == 64) {
    small_lo = s;
  } else {
    small_lo = (s >> 1) | (s & 1);
  }
  std::uint64_t lo = 0 - small_lo;
  std::uint64_t hi = big.significand_ - small_hi - (small_lo != 0 ? 1 : 0);
  std::int32_t exponent = big.exponent_;
  if (hi == 0 && lo == 0) return Ext64(Kind::kZero, false, 0, 0);  // x - x is +0
  if ((hi & kTop) == 0) {
    if (hi == 0) {
      hi = lo;
      lo = 0;
      exponent -= 64;
    }
    const int shift = LeadingZeros(hi);
    if (shift != 0) {
      hi = (hi << shift) | (lo >> (64 - shift));
      lo <<= shift;
      exponent -= shift;
    }
  }
  RoundToNearestEven(&hi, lo, &exponent);
  return Ext64(Kind::kFinite, big.negative_, exponent, hi);
}

std::uint64_t Ext64::ToParts(int fraction_bits, int bias, int max_field) const {
  const std::uint64_t inf = static_cast<std::uint64_t>(max_field) << fraction_bits;
  switch (kind_) {
    case Kind::kZero:
      return 0;
    case Kind::kInf:
      return inf;
    case Kind::kNaN:
      // The store quiets the NaN and keeps the payload's top bits.
      return inf | (std::uint64_t{1} << (fraction_bits - 1)) |
             ((significand_ << 1) >> (64 - fraction_bits));
    case Kind::kFinite:
      break;
  }
  // Only a finite value outside the normal range reaches here (ToFloat and
  // ToDouble round the others): infinity, or a subnormal result, which
  // keeps one bit fewer for each step of the exponent below the normal
  // range, rounded once from all 64 bits.
  const std::int32_t field = exponent_ + bias;
  if (field >= max_field) return inf;
  const int shift = 64 - fraction_bits - field;  // at least 64 - fraction_bits
  if (shift > 64) return 0;                      // below half the smallest subnormal
  std::uint64_t kept;
  std::uint64_t tail;
  std::uint64_t half;
  if (shift == 64) {
    kept = 0;
    tail = significand_;
    half = kTop;
  } else {
    kept = significand_ >> shift;
    tail = significand_ & ((std::uint64_t{1} << shift) - 1);
    half = std::uint64_t{1} << (shift - 1);
  }
  if (RoundsUp(tail, half, kept)) ++kept;  // a subnormal float or double
  return kept;  // a carry out of the subnormal range is the smallest normal
}

}  // namespace arbolith
