#include "model/number_text.h"

#include <cstdint>
#include <cstring>

#include "numeric/decimal_groups.h"
#include "numeric/inlining.h"
#include "numeric/primitives.h"

namespace arbolith {
namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* Put(char* out, const char* text, std::size_t n) {
  std::memcpy(out, text, n);
  return out + n;
}

inline char* PutPair(char* out, unsigned v) {  // caller guarantees v < 100
  std::memcpy(out, kPairs + 2 * v, 2);         // one 16-bit move
  return out + 2;
}

inline unsigned DecimalDigits(std::uint64_t v) {
  unsigned n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
}

char* PutUnsigned(char* out, std::uint64_t v) {
  const unsigned n = DecimalDigits(v);
  char* p = out + n;
  while (v >= 100) {
    p -= 2;
    PutPair(p, static_cast<unsigned>(v % 100));
    v /= 100;
  }
  if (v >= 10) {
    PutPair(p - 2, static_cast<unsigned>(v));
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return out + n;
}

// significand * 2^exponent for the integers from 2^64 to FLT_MAX: only
// floats with an exponent of 41 or more reach here, so speed does not
// matter, and plain 32-bit limbs serve every compiler (no 128-bit type).
// The caller guarantees significand < 2^24 and exponent <= 104.
char* PutShiftedInteger(char* out, std::uint64_t significand, int exponent) {
  // Invariant: the value is sum(limbs[i] * 2^(32 i)), least significant first.
  std::uint32_t limbs[5] = {};
  const int word = exponent / 32;
  const int bit = exponent % 32;
  const std::uint64_t shifted = significand << bit;  // < 2^55
  limbs[word] = static_cast<std::uint32_t>(shifted);
  limbs[word + 1] = static_cast<std::uint32_t>(shifted >> 32);
  // Groups of nine decimal digits, least significant first.
  std::uint32_t groups[5];
  int count = 0;
  for (int top = 4;;) {
    while (top > 0 && limbs[top] == 0) --top;
    if (top == 0 && limbs[0] < kGroupBase) {
      groups[count++] = limbs[0];
      break;
    }
    std::uint64_t rest = 0;
    for (int i = top; i >= 0; --i) {
      const std::uint64_t v = (rest << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(v / kGroupBase);
      rest = v % kGroupBase;
    }
    groups[count++] = static_cast<std::uint32_t>(rest);
  }
  return PutDecimalGroups(out, groups, static_cast<std::size_t>(count));
}

// v < 10^4 without leading zeros.
inline char* PutUpToFour(char* out, unsigned v) {
  if (v < 10) {
    *out = static_cast<char>('0' + v);
    return out + 1;
  }
  if (v < 100) return PutPair(out, v);
  if (v < 1000) {
    *out = static_cast<char>('0' + v / 100);
    return PutPair(out + 1, v % 100);
  }
  out = PutPair(out, v / 100);
  return PutPair(out, v % 100);
}

// ceil(2^32 / 10^4): y = f * kTenThousandth is f / 10^4 in 32.32 fixed
// point, too large by f * 2704 / 2^32 / 10^4 < 6.3e-5 for f < 10^6. Each
// pair is the integer part of the fraction so far times 100, exact while
// the excess times 10^4 stays below one last digit (0.63 at most).
constexpr std::uint64_t kTenThousandth = 429497u;

inline char* PutSixDecimals(char* out, unsigned f) {  // caller guarantees f < 10^6
  constexpr std::uint64_t kLow = 0xffffffffu;
  std::uint64_t y = f * kTenThousandth;
  out[0] = '.';
  PutPair(out + 1, static_cast<unsigned>(y >> 32));
  y = (y & kLow) * 100u;
  PutPair(out + 3, static_cast<unsigned>(y >> 32));
  y = (y & kLow) * 100u;
  PutPair(out + 5, static_cast<unsigned>(y >> 32));
  return out + 7;
}

// An integer from 2^23 up: no rounding, six zero decimals. Out of line, so
// that the common path, a value with a fraction, saves one register, not six.
ARBOLITH_NOINLINE char* PutInteger(char* out, std::uint64_t significand, int exponent) {
  if (exponent <= 40) {
    out = PutUnsigned(out, significand << exponent);
  } else {
    out = PutShiftedInteger(out, significand, exponent);
  }
  return PutSixDecimals(out, 0);
}

}  // namespace

char* WriteNumberText(char* out, float v) {
  const std::uint32_t bits = BitsOf(v);
  const bool negative = (bits >> 31) != 0;
  const unsigned biased = (bits >> 23) & 0xffu;
  std::uint32_t fraction = bits & 0x7fffffu;

  if (biased == 0xff) {
    if (fraction == 0) return negative ? Put(out, "-1.#INF00", 9) : Put(out, "1.#INF00", 8);
    // The default NaN of an invalid operation: sign set, quiet bit alone.
    if (negative && fraction == 0x400000u) return Put(out, "-1.#IND00", 9);
    return negative ? Put(out, "-1.#QNAN0", 9) : Put(out, "1.#QNAN0", 8);
  }
  if (biased == 0 && fraction == 0) return Put(out, "0.000000", 8);
  // Below 2^-21 (biased exponent 106), under half a millionth: zero, its
  // sign kept. Subnormals end here, and a heading near a right angle gives
  // such components at every draw.
  constexpr unsigned kHalfMillionthExponent = 106;
  if (biased < kHalfMillionthExponent) {
    return negative ? Put(out, "-0.000000", 9) : Put(out, "0.000000", 8);
  }

  if (negative) *out++ = '-';
  // Invariant: |v| == significand * 2^exponent exactly, a normal float.
  const std::uint64_t significand = fraction | 0x800000u;
  const int exponent = static_cast<int>(biased) - 150;

  if (exponent >= 0) return PutInteger(out, significand, exponent);

  const unsigned shift = static_cast<unsigned>(-exponent);  // 1 .. 44
  // significand < 2^24, so significand * 10^6 < 2^44 and adding the half
  // (at most 2^43) cannot overflow. Adding half a unit before truncating
  // rounds ties away from zero: the one place this text differs from
  // printf's ties-to-even.
  const std::uint64_t millionths = (significand * 1000000u + (1ull << (shift - 1))) >> shift;
  // Invariant: millionths == round(|v| * 10^6) and |v| < 2^24, so the
  // integer part is at most 2^24 < 10^8: two groups of four digits.
  const auto integer = static_cast<unsigned>(millionths / 1000000u);
  const auto decimals = static_cast<unsigned>(millionths % 1000000u);
  if (integer < 10000) {
    out = PutUpToFour(out, integer);
  } else {
    out = PutUpToFour(out, integer / 10000);
    out = PutPair(out, integer / 100 % 100);
    out = PutPair(out, integer % 100);
  }
  return PutSixDecimals(out, decimals);
}

}  // namespace arbolith
