#include "numeric/shortest_text.h"

#include <cstdint>
#include <cstring>

#include "numeric/big_natural.h"
#include "numeric/decimal_groups.h"
#include "numeric/primitives.h"

namespace arbolith {
namespace {

constexpr std::uint64_t kPowers[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull};

// 2^two * 10^ten, either exponent >= 0.
BigNatural Scale(std::uint64_t v, int two, int ten) {
  BigNatural b(v);
  b.MultiplyByPowerOfTen(ten);
  b.ShiftLeft(two);
  return b;
}

// The digits s (no trailing zeros) and the exponent point such that
// |x| = 0.s * 10^point, as ECMAScript's n is, for a finite x != 0.
struct Digits {
  std::uint64_t s;
  int count;  // digits of s
  int point;  // ECMAScript's n
};

// |x| = m * 2^e: the interval of reals that read back to x runs from
// x - low to x + high, its ends included when m is even (ties to even).
// The candidates of p digits are the nearest, and one beside it where the
// interval is lopsided (at a power of two); the first p with one inside it
// is the answer, the nearest of them.
Digits Shortest(std::uint64_t m, int e, bool lopsided) {
  // The decimal exponent E with 10^E <= |x| < 10^(E+1): an estimate from
  // the binary exponent, set right by exact comparisons.
  const int bits = 64 - LeadingZeros(m);
  int exp10 = static_cast<int>((bits - 1 + e) * 0.30102999566398120);
  if (bits - 1 + e < 0) exp10 -= 1;  // the product truncated towards zero
  const auto at_least_power = [&](int p) {  // |x| >= 10^p
    const BigNatural x = Scale(m, (e > 0 ? e : 0), (p < 0 ? -p : 0));
    const BigNatural t = Scale(1, (e < 0 ? -e : 0), (p > 0 ? p : 0));
    return Compare(x, t) >= 0;
  };
  while (!at_least_power(exp10)) --exp10;
  while (at_least_power(exp10 + 1)) ++exp10;

  // q17 + f = |x| / 10^k with 10^16 <= q17 < 10^17 and f = r / den in [0, 1).
  const int k = exp10 - 16;
  const int two_a = e > 0 ? e : 0, ten_a = k < 0 ? -k : 0;  // A = 2^two_a * 10^ten_a
  const int two_d = e < 0 ? -e : 0, ten_d = k > 0 ? k : 0;  // den = 2^two_d * 10^ten_d
  BigNatural r = Scale(m, two_a, ten_a);
  const BigNatural den = Scale(1, two_d, ten_d);
  const std::uint64_t q17 = r.DivideSmallQuotient(den, 57);
  const bool inexact = !r.IsZero();
  // The interval's ends in the units of 10^k: 2^e / 10^k = A / den, so
  // |candidate - x| <= high reads (4 * distance * den) <= 2A (A when low is
  // the half step of the lower binade).
  const BigNatural a2 = Scale(1, two_a + 1, ten_a);
  const BigNatural a1 = Scale(1, two_a, ten_a);
  const bool ends_in = (m & 1) == 0;

  // Whether candidate * 10^t reads back to x; t = 17 - p.
  const auto reads_back = [&](std::uint64_t candidate, int t) {
    const std::uint64_t c = candidate * kPowers[t];
    // distance * den = |(c - q17) * den - r|
    BigNatural d = den;
    bool above = false;
    if (c > q17) {
      d.MultiplyBy64(c - q17);
      if (Compare(d, r) >= 0) {
        d.Subtract(r);
        above = true;
      } else {
        BigNatural below = r;
        below.Subtract(d);
        d = below;
      }
    } else {
      d.MultiplyBy64(q17 - c);
      d.Add(r);
    }
    d.ShiftLeft(2);
    const int cmp = Compare(d, above || !lopsided ? a2 : a1);
    return cmp < 0 || (cmp == 0 && ends_in);
  };

  for (int p = 1; p <= 17; ++p) {
    const int t = 17 - p;
    const std::uint64_t unit = kPowers[t];
    std::uint64_t q = q17 / unit;
    const std::uint64_t rest = q17 % unit;
    // Rounded to nearest, ties to even: rest + f against half a unit.
    bool up;
    if (t == 0) {
      BigNatural twice = r;
      twice.ShiftLeft(1);
      const int cmp = Compare(twice, den);
      up = cmp > 0 || (cmp == 0 && (q & 1) != 0);
    } else {
      const std::uint64_t half = unit / 2;
      up = rest > half || (rest == half && (inexact || (q & 1) != 0));
    }
    const std::uint64_t nearest = q + (up ? 1 : 0);
    std::uint64_t found = 0;
    if (reads_back(nearest, t)) {
      found = nearest;
    } else {
      const std::uint64_t other = up ? nearest - 1 : nearest + 1;
      if (other > 0 && reads_back(other, t)) found = other;
    }
    if (found == 0) continue;
    Digits d{found, p, exp10 + 1};
    if (d.s == kPowers[p]) {  // rounded up to the next power of ten
      d.s = 1;
      d.count = 1;
      d.point = exp10 + 2;
    }
    while (d.count > 1 && d.s % 10 == 0) d.s /= 10, --d.count;
    return d;
  }
  return Digits{q17, 17, exp10 + 1};  // not reached: 17 digits always read back
}

char* PutText(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// ECMAScript's layout of 0.s * 10^point (Number::toString, steps 6 to 10).
char* Lay(const Digits& d, char* out) {
  char s[20];
  std::uint64_t v = d.s;
  for (int i = d.count - 1; i >= 0; --i) s[i] = static_cast<char>('0' + v % 10), v /= 10;
  const int k = d.count, n = d.point;
  if (k <= n && n <= 21) {
    std::memcpy(out, s, static_cast<std::size_t>(k));
    out += k;
    for (int i = k; i < n; ++i) *out++ = '0';
  } else if (0 < n && n <= 21) {
    std::memcpy(out, s, static_cast<std::size_t>(n));
    out += n;
    *out++ = '.';
    std::memcpy(out, s + n, static_cast<std::size_t>(k - n));
    out += k - n;
  } else if (-6 < n && n <= 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = n; i < 0; ++i) *out++ = '0';
    std::memcpy(out, s, static_cast<std::size_t>(k));
    out += k;
  } else {
    *out++ = s[0];
    if (k > 1) {
      *out++ = '.';
      std::memcpy(out, s + 1, static_cast<std::size_t>(k - 1));
      out += k - 1;
    }
    *out++ = 'e';
    *out++ = n - 1 < 0 ? '-' : '+';
    const std::uint32_t exponent = static_cast<std::uint32_t>(n - 1 < 0 ? 1 - n : n - 1);
    out = PutDecimalGroups(out, &exponent, 1);  // at most 324: one group
  }
  return out;
}

}  // namespace

std::size_t PutShortest(double x, char* out) {
  char* at = out;
  const std::uint64_t bits = BitsOf(x);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0x7ff) {
    at = PutText(at, fraction != 0 ? "NaN" : negative ? "-Infinity" : "Infinity");
  } else {
    if (negative) *at++ = '-';
    if (field == 0 && fraction == 0) {
      *at++ = '0';
    } else {
      const double magnitude = negative ? -x : x;
      Digits d;
      if (magnitude < 9007199254740992.0 && magnitude == static_cast<double>(static_cast<std::uint64_t>(magnitude))) {
        // A whole number below 2^53 is its own shortest text: another of
        // fewer digits is a whole number at least 1 away.
        std::uint64_t v = static_cast<std::uint64_t>(magnitude);
        int count = 0;
        for (std::uint64_t w = v; w != 0; w /= 10) ++count;
        d = Digits{v, count, count};
        while (d.s % 10 == 0) d.s /= 10, --d.count;
      } else if (field == 0) {
        d = Shortest(fraction, -1074, false);
      } else {
        d = Shortest(fraction | (std::uint64_t{1} << 52), field - 1075, fraction == 0 && field > 1);
      }
      at = Lay(d, at);
    }
  }
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

}  // namespace arbolith
