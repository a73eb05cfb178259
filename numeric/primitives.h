// The bit-level steps the arithmetic is built of, each written once: a
// float's or double's bits and back, the count of leading zeros, the full
// product of two 64-bit integers, and the decision of a rounding to nearest
// with ties to even.
//
// ARBOLITH_TRIG_PORTABLE forces the portable forms of the leading zeros and
// the product, those a compiler without the builtin or a 128-bit integer
// (MSVC) gets, so that one build tests them.
#ifndef ARBOLITH_NUMERIC_PRIMITIVES_H
#define ARBOLITH_NUMERIC_PRIMITIVES_H

#include <cstdint>
#include <cstring>

namespace arbolith {

// A float's or double's bits, where a value must be compared or hashed by
// its bits (-0 and 0 differ there, and a NaN equals itself) or taken apart.
inline std::uint32_t BitsOf(float f) {
  static_assert(sizeof(std::uint32_t) == sizeof(float), "a 32-bit float");
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
inline std::uint64_t BitsOf(double d) {
  static_assert(sizeof(std::uint64_t) == sizeof(double), "a 64-bit double");
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}
inline float FloatFromBits(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}
inline double DoubleFromBits(std::uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Leading zeros of a nonzero value (precondition: x != 0).
inline int LeadingZerosPortable(std::uint64_t x) {
  int n = 0;
  if ((x >> 32) == 0) n += 32, x <<= 32;
  if ((x >> 48) == 0) n += 16, x <<= 16;
  if ((x >> 56) == 0) n += 8, x <<= 8;
  if ((x >> 60) == 0) n += 4, x <<= 4;
  if ((x >> 62) == 0) n += 2, x <<= 2;
  if ((x >> 63) == 0) n += 1;
  return n;
}
inline int LeadingZeros(std::uint64_t x) {
#if (defined(__GNUC__) || defined(__clang__)) && !defined(ARBOLITH_TRIG_PORTABLE)
  return __builtin_clzll(x);
#else
  return LeadingZerosPortable(x);
#endif
}

// The full 128-bit product hi:lo of a and b, from 32-bit halves.
inline void Multiply64Portable(std::uint64_t a, std::uint64_t b, std::uint64_t* hi,
                               std::uint64_t* lo) {
  const std::uint64_t mask = 0xffffffffu;
  const std::uint64_t a0 = a & mask;
  const std::uint64_t a1 = a >> 32;
  const std::uint64_t b0 = b & mask;
  const std::uint64_t b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0;
  const std::uint64_t p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0;
  const std::uint64_t p11 = a1 * b1;
  // Each term is below 2^32, so the sum of three cannot overflow.
  const std::uint64_t mid = (p00 >> 32) + (p01 & mask) + (p10 & mask);
  *lo = (mid << 32) | (p00 & mask);
  *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}
// The same, in one multiplication where the compiler has a 128-bit integer.
inline void Multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t* hi, std::uint64_t* lo) {
#if defined(__SIZEOF_INT128__) && !defined(ARBOLITH_TRIG_PORTABLE)
  __extension__ typedef unsigned __int128 U128;
  const U128 p = static_cast<U128>(a) * b;
  *hi = static_cast<std::uint64_t>(p >> 64);
  *lo = static_cast<std::uint64_t>(p);
#else
  Multiply64Portable(a, b, hi, lo);
#endif
}

// Whether a value whose kept bits end in `kept` and whose dropped bits are
// `tail` rounds up, to nearest with ties to even, where `half` is the
// dropped bits' half (their top bit alone): above the half, or exactly the
// half and odd. This one line decides every rounding the arithmetic does.
inline bool RoundsUp(std::uint64_t tail, std::uint64_t half, std::uint64_t kept) {
  return tail > half || (tail == half && (kept & 1) != 0);
}

// Fibonacci hashing, for the tables kept by a value's bits: the bits times
// 2^32 over the golden ratio (0x9e3779b1, odd), whose top bits spread
// nearby patterns, a float and its neighbours, over the slots.
constexpr std::uint32_t FibonacciMix(std::uint32_t bits) { return bits * 0x9e3779b1u; }
// The slot of bits in a table of 2^slot_bits; 0 < slot_bits < 32.
constexpr unsigned FibonacciSlot(std::uint32_t bits, int slot_bits) {
  return FibonacciMix(bits) >> (32 - slot_bits);
}

}  // namespace arbolith

#endif
