#include "model/exact_text.h"

#include <cstdint>
#include <cstring>

#include "numeric/primitives.h"

namespace arbolith {
namespace {

// A natural number in base 10^9, least significant limb first. The largest
// needed is 2^24 * 5^149 (113 digits) or 2^128 (39 digits).
constexpr std::uint32_t kLimb = 1000000000;
struct Natural {
  std::uint32_t limb[14];
  unsigned n;

  void Times(std::uint32_t k) {  // k < 2^32 / kLimb * 2^32: the carries fit 64 bits
    std::uint64_t carry = 0;
    for (unsigned i = 0; i < n; ++i) {
      const std::uint64_t t = std::uint64_t{limb[i]} * k + carry;
      limb[i] = static_cast<std::uint32_t>(t % kLimb);
      carry = t / kLimb;
    }
    while (carry != 0) {
      limb[n++] = static_cast<std::uint32_t>(carry % kLimb);
      carry /= kLimb;
    }
  }

  // The digits, most significant first, with no leading zero; returns their count.
  unsigned Digits(char* out) const {
    char* p = out;
    char top[10];
    unsigned t = 0;
    for (std::uint32_t v = limb[n - 1]; v != 0 || t == 0; v /= 10) top[t++] = static_cast<char>('0' + v % 10);
    while (t > 0) *p++ = top[--t];
    for (unsigned i = n - 1; i-- > 0;) {
      std::uint32_t v = limb[i];
      for (int d = 8; d >= 0; --d) {
        p[d] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      p += 9;
    }
    return static_cast<unsigned>(p - out);
  }
};

}  // namespace

char* WriteExactText(char* out, float v) {
  const std::uint32_t bits = BitsOf(v);
  if (bits >> 31) *out++ = '-';
  const unsigned biased = (bits >> 23) & 0xff;
  std::uint32_t m = bits & 0x7fffff;
  int q;  // |v| = m * 2^q
  if (biased == 0) {
    q = -149;
  } else {
    m |= 0x800000;
    q = static_cast<int>(biased) - 150;
  }
  if (m == 0) {
    *out++ = '0';
    return out;
  }
  // Halve the significand's trailing zeros away: fewer decimals to strip.
  while ((m & 1) == 0 && q < 0) {
    m >>= 1;
    ++q;
  }
  Natural d{{m % kLimb, m / kLimb}, m / kLimb != 0 ? 2u : 1u};
  if (q >= 0) {
    for (int i = 0; i < q; ++i) d.Times(2);
    return out + d.Digits(out);
  }
  // |v| = m * 5^-q / 10^-q: the digits of m * 5^-q with the point -q from
  // the right; m is odd, so the last decimal is not zero.
  const unsigned places = static_cast<unsigned>(-q);
  for (unsigned i = 0; i < places; ++i) d.Times(5);
  char digits[120];
  const unsigned count = d.Digits(digits);
  if (count > places) {
    std::memcpy(out, digits, count - places);
    out += count - places;
    *out++ = '.';
    std::memcpy(out, digits + count - places, places);
    return out + places;
  }
  *out++ = '0';
  *out++ = '.';
  std::memset(out, '0', places - count);
  out += places - count;
  std::memcpy(out, digits, count);
  return out + count;
}

}  // namespace arbolith
