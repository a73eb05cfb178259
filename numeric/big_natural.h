// A natural number of up to kBits bits, for the exact conversions between
// doubles and decimal text: every step is an integer one, so the digits
// are the same on every machine. Small and slow; the callers take their
// fast paths first.
#ifndef ARBOLITH_NUMERIC_BIG_NATURAL_H
#define ARBOLITH_NUMERIC_BIG_NATURAL_H

#include <cstdint>

namespace arbolith {

class BigNatural {
 public:
  // Enough for a double's span of 2^-1074 .. 2^1024 times the powers of
  // ten that the conversions scale by (at most 10^420), with room to spare.
  static constexpr int kLimbs = 96;
  static constexpr int kBits = 32 * kLimbs;

  BigNatural() = default;
  explicit BigNatural(std::uint64_t v) {
    limb_[0] = static_cast<std::uint32_t>(v);
    limb_[1] = static_cast<std::uint32_t>(v >> 32);
    size_ = limb_[1] != 0 ? 2 : limb_[0] != 0 ? 1 : 0;
  }

  bool IsZero() const { return size_ == 0; }
  // Bits up to the highest set one; 0 for zero.
  int BitLength() const {
    if (size_ == 0) return 0;
    std::uint32_t top = limb_[size_ - 1];
    int n = 32 * (size_ - 1);
    while (top != 0) ++n, top >>= 1;
    return n;
  }
  bool Bit(int i) const {
    return i / 32 < size_ && ((limb_[i / 32] >> (i % 32)) & 1u) != 0;
  }
  // The low 64 bits.
  std::uint64_t Low64() const {
    return std::uint64_t{limb_[0]} | (std::uint64_t{size_ > 1 ? limb_[1] : 0u} << 32);
  }

  // Precondition for each: the result fits kBits bits.
  void MultiplyBy(std::uint32_t k) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t v = std::uint64_t{limb_[i]} * k + carry;
      limb_[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
    Trim();
  }
  void MultiplyByPowerOfTen(int n) {
    for (; n >= 9; n -= 9) MultiplyBy(1000000000u);
    static const std::uint32_t kSmall[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};
    if (n > 0) MultiplyBy(kSmall[n]);
  }
  void Add(std::uint32_t k) {
    std::uint64_t carry = k;
    for (int i = 0; carry != 0; ++i) {
      if (i == size_) limb_[size_++] = 0;
      const std::uint64_t v = std::uint64_t{limb_[i]} + carry;
      limb_[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
  }
  void Add(const BigNatural& other) {
    std::uint64_t carry = 0;
    const int n = size_ > other.size_ ? size_ : other.size_;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t v = std::uint64_t{i < size_ ? limb_[i] : 0u} +
                              (i < other.size_ ? other.limb_[i] : 0u) + carry;
      limb_[i] = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    size_ = n;
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
  }
  void MultiplyBy64(std::uint64_t k) {
    BigNatural high = *this;
    MultiplyBy(static_cast<std::uint32_t>(k));
    high.MultiplyBy(static_cast<std::uint32_t>(k >> 32));
    high.ShiftLeft(32);
    Add(high);
  }
  void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int words = bits / 32, rest = bits % 32;
    const int top = size_ + words + 1;
    for (int i = top - 1; i >= 0; --i) {
      const int from = i - words;
      const std::uint64_t hi = from >= 0 && from < size_ ? limb_[from] : 0;
      const std::uint64_t lo = from - 1 >= 0 && from - 1 < size_ ? limb_[from - 1] : 0;
      limb_[i] = rest == 0 ? static_cast<std::uint32_t>(hi)
                           : static_cast<std::uint32_t>((hi << rest) | (lo >> (32 - rest)));
    }
    size_ = top;
    Trim();
  }
  // Precondition: *this >= other.
  void Subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t v = std::int64_t{limb_[i]} - borrow - (i < other.size_ ? other.limb_[i] : 0);
      borrow = v < 0 ? 1 : 0;
      limb_[i] = static_cast<std::uint32_t>(v + (borrow << 32));
    }
    Trim();
  }
  // -1, 0 or 1 as a is below, equal to or above b.
  friend int Compare(const BigNatural& a, const BigNatural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    }
    return 0;
  }
  // The quotient of *this by d, which the caller knows is below 2^bits
  // (bits <= 64); *this keeps the remainder. Precondition: d is not zero.
  std::uint64_t DivideSmallQuotient(const BigNatural& d, int bits) {
    std::uint64_t q = 0;
    for (int b = bits - 1; b >= 0; --b) {
      BigNatural shifted = d;
      shifted.ShiftLeft(b);
      if (Compare(*this, shifted) >= 0) {
        Subtract(shifted);
        q |= std::uint64_t{1} << b;
      }
    }
    return q;
  }

 private:
  void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  std::uint32_t limb_[kLimbs] = {};  // least significant first
  int size_ = 0;                     // limbs in use; the highest is not zero
};

}  // namespace arbolith

#endif
