// The slow path of Sin and Cos: the same reduction as the fast path, but
// with n 32-bit words of fraction (160 bits first), the Taylor series of sin
// or cos of the reduced angle in that fixed point, and a rounding test on
// the proven error bound. An undecided result is computed again with twice
// the words. sin and cos of a nonzero double are transcendental, so they are
// never a double nor halfway between two, and some precision decides every
// case. 160 bits keep about 100 significant bits even after the largest
// loss to cancellation near a multiple of pi/2 (about 61 bits, for
// 6381956970095103 * 2^797); the hardest turtle argument lies 2^-34 ulp
// from a midpoint.
//
// Fixed-point numbers here are n + 1 words, big-endian: word 0 is the
// integer part, word k (1..n) the bits of weight 2^-32(k-1)-1 .. 2^-32k. One
// unit (ulp) is 2^-32n. All values stay in [0, 2).
#include <cstdint>
#include <cstring>

#include "numeric/trig_internal.h"
#include "numeric/trig_tables.h"

namespace arbolith {
namespace trig {

namespace {

constexpr int kFirstWords = 5;
constexpr int kMaxWords = 64;  // the 2/pi and pi/2 tables hold enough bits for this
static_assert(kMaxWords + 1 <= static_cast<int>(sizeof kPiOverTwo / sizeof kPiOverTwo[0]),
              "pi/2 table too short");

struct Fixed {
  uint32_t w[kMaxWords + 1];
};

void SetZero(Fixed* a, int n) {
  for (int k = 0; k <= n; ++k) a->w[k] = 0;
}

bool IsZero(const Fixed& a, int n) {
  for (int k = 0; k <= n; ++k) {
    if (a.w[k]) return false;
  }
  return true;
}

void Add(Fixed* a, const Fixed& b, int n) {  // a += b
  uint64_t carry = 0;
  for (int k = n; k >= 0; --k) {
    const uint64_t v = uint64_t{a->w[k]} + b.w[k] + carry;
    a->w[k] = static_cast<uint32_t>(v);
    carry = v >> 32;
  }
}

void Sub(Fixed* a, const Fixed& b, int n) {  // a -= b; precondition a >= b
  uint64_t borrow = 0;
  for (int k = n; k >= 0; --k) {
    const uint64_t v = uint64_t{a->w[k]} - b.w[k] - borrow;
    a->w[k] = static_cast<uint32_t>(v);
    borrow = (v >> 32) & 1;
  }
}

// out = a * b truncated to n fraction words: low by less than one ulp.
// Precondition: a * b < 2^32 (the integer word); out may alias a or b.
void Mul(const Fixed& a, const Fixed& b, Fixed* out, int n) {
  uint32_t t[2 * kMaxWords + 2] = {};  // t[k + 1] holds the weight 2^-32k
  for (int i = n; i >= 0; --i) {
    uint64_t carry = 0;
    for (int j = n; j >= 0; --j) {
      const uint64_t v = uint64_t{a.w[i]} * b.w[j] + t[i + j + 1] + carry;
      t[i + j + 1] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    t[i] = static_cast<uint32_t>(carry);
  }
  for (int k = 0; k <= n; ++k) out->w[k] = t[k + 1];
}

// a /= d truncated: low by less than one ulp. Precondition 0 < d < 2^32.
void DivSmall(Fixed* a, uint32_t d, int n) {
  uint64_t rem = 0;
  for (int k = 0; k <= n; ++k) {
    const uint64_t cur = (rem << 32) | a->w[k];
    a->w[k] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
}

// a += v ulps, or a -= v ulps when v < 0 (clamped at zero).
void AddUlps(Fixed* a, int64_t v, int n) {
  Fixed u;
  SetZero(&u, n);
  const uint64_t mag = static_cast<uint64_t>(v < 0 ? -v : v);
  u.w[n] = static_cast<uint32_t>(mag);
  if (n >= 1) u.w[n - 1] = static_cast<uint32_t>(mag >> 32);
  if (v >= 0) {
    Add(a, u, n);
    return;
  }
  // a < u: clamp
  for (int k = 0; k <= n; ++k) {
    if (a->w[k] != u.w[k]) {
      if (a->w[k] < u.w[k]) {
        SetZero(a, n);
        return;
      }
      break;
    }
  }
  Sub(a, u, n);
}

// The double nearest to a (ties to even); 0 when a is below 2^-1022.
double Nearest(const Fixed& a, int n) {
  int k = 0;
  while (k <= n && a.w[k] == 0) ++k;
  if (k > n) return 0;
  const int lz = LeadingZeros(a.w[k]) - 32;
  auto word = [&](int i) { return i <= n ? uint64_t{a.w[i]} : uint64_t{0}; };
  // The 96 bits from word k, shifted so that the leading one is bit 95.
  const uint64_t w0 = word(k), w1 = word(k + 1), w2 = word(k + 2);
  const uint64_t top = (w0 << (32 + lz)) | (w1 << lz) | (lz ? w2 >> (32 - lz) : 0);
  bool sticky = lz ? (w2 << (32 + lz)) != 0 : w2 != 0;  // bits of w2 not in top
  for (int i = k + 3; i <= n; ++i) sticky = sticky || a.w[i] != 0;
  uint64_t mant = top >> 11;
  const bool round_bit = (top >> 10) & 1;
  sticky = sticky || (top & 0x3ff) != 0;
  int exp2 = 31 - lz - 32 * k;  // weight of the leading one
  // The dropped bits as a round bit over a sticky bit: 2 is the half.
  if (RoundsUp(uint64_t{round_bit} * 2 + sticky, 2, mant)) ++mant;
  if (mant >> 53) {
    mant >>= 1;
    ++exp2;
  }
  if (exp2 < -1022) return 0;
  const uint64_t bits =
      (static_cast<uint64_t>(exp2 + 1023) << 52) | (mant & ((uint64_t{1} << 52) - 1));
  return DoubleFromBits(bits);
}

// Reduces ax (finite, >= 2^-28) to r in [0, pi/4] with ax = (4N + q) pi/2 +-
// r; returns r's error bound in ulps.
int ReduceWide(double ax, int n, Fixed* r, unsigned* quadrant, bool* folded) {
  const uint64_t bits = BitsOf(ax);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  // As in the fast path: words of 2/pi wholly of weight >= 2^-(e-2) add
  // multiples of 4 and are skipped. The window has n + 4 words, so that its
  // tail adds less than 2^(53 + 33 - 32(n + 4)) = 2^-(32n + 42).
  const int k0 = e >= 2 ? (e - 2) / 32 : 0;
  const int wn = n + 4;
  // prod = m * window, little-endian 32-bit words.
  uint32_t prod[kMaxWords + 6] = {};
  const uint32_t m0 = static_cast<uint32_t>(m), m1 = static_cast<uint32_t>(m >> 32);
  for (int j = 0; j < wn; ++j) {
    const uint64_t t = kTwoOverPi[k0 + wn - 1 - j];
    uint64_t v = prod[j] + t * m0;
    prod[j] = static_cast<uint32_t>(v);
    v = (v >> 32) + prod[j + 1] + t * m1;
    prod[j + 1] = static_cast<uint32_t>(v);
    uint64_t carry = v >> 32;
    for (int k = j + 2; carry; ++k) {
      v = prod[k] + carry;
      prod[k] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
  }
  const int len = wn + 2;
  // Weight 1 is bit b0 of prod.
  const int b0 = 32 * (wn + k0) - e;
  auto bits32 = [&](int pos) -> uint32_t {  // the 32 bits of prod from bit pos up
    const int w = pos >> 5;
    const int s = pos & 31;
    const uint64_t lo = w < len ? prod[w] : 0;
    const uint64_t hi = w + 1 < len ? prod[w + 1] : 0;
    return static_cast<uint32_t>(((hi << 32) | lo) >> s);
  };
  *quadrant = bits32(b0) & 3;
  Fixed f{};  // zeroed: the compiler cannot see that n is at least 1
  f.w[0] = 0;
  for (int k = 1; k <= n; ++k) f.w[k] = bits32(b0 - 32 * k);
  // f is low by less than 1 + 2^-42 ulps.
  *folded = (f.w[1] >> 31) != 0;
  if (*folded) {  // f := 1 - f
    Fixed one;
    SetZero(&one, n);
    one.w[0] = 1;
    Sub(&one, f, n);
    f = one;
    *quadrant = (*quadrant + 1) & 3;
  }
  Fixed pio2;
  for (int k = 0; k <= n; ++k) pio2.w[k] = kPiOverTwo[k];
  Mul(f, pio2, r, n);
  // |error| < (1 + 2^-42) pi/2 from f, 1/2 from pi/2's truncation (f <= 1/2),
  // 1 from the product: below 3.2 ulps.
  return 4;
}

// sin r (cosine = false) or cos r for r in [0, pi/4 + 1 ulp]: returns the
// series' own error bound in ulps.
int Series(const Fixed& r, bool cosine, int n, Fixed* out) {
  Fixed r2;
  Mul(r, r, &r2, n);  // 1 ulp
  Fixed term;
  if (cosine) {
    SetZero(&term, n);
    term.w[0] = 1;
  } else {
    term = r;
  }
  *out = term;
  // Invariant: each term is within 4 ulps of term_{k-1} * r2 / (j (j+1)),
  // since the two truncations add 2 and the errors of r2 and of the earlier
  // term shrink by r2 / (j (j+1)) <= 1/3. The partial sums of the
  // alternating series never go below zero.
  int terms = 0;
  uint32_t j = cosine ? 1 : 2;
  for (;;) {
    Mul(term, r2, &term, n);
    DivSmall(&term, j * (j + 1), n);
    j += 2;
    ++terms;
    if (IsZero(term, n)) break;
    if (terms & 1) {
      Sub(out, term, n);
    } else {
      Add(out, term, n);
    }
  }
  // 4 ulps per term summed, and the omitted rest of the series is below
  // its first term, which is below 4 ulps as its computed value is 0.
  return 4 * terms + 8;
}

}  // namespace

double SlowSinOrCos(double x, bool cosine) { return SlowSinOrCosWithin(x, cosine, kMaxWords); }

double SlowSinOrCosWithin(double x, bool cosine, int max_words) {
  const bool negative_x = x < 0;
  const double ax = negative_x ? -x : x;
  // Doubling from kFirstWords overshoots the limit, so the last try is cut
  // to it: the limit itself is always tried, and its answer, decided or
  // not, is the last one.
  for (int n = max_words < kFirstWords ? max_words : kFirstWords;;
       n = 2 * n < max_words ? 2 * n : max_words) {
    Fixed r;
    unsigned q;
    bool folded;
    const int reduction_error = ReduceWide(ax, n, &r, &q, &folded);
    // sin(q pi/2 +- r) and cos(q pi/2 +- r) are +-sin r or +-cos r.
    const bool use_cos = cosine ? (q & 1) == 0 : (q & 1) == 1;
    bool negate;
    if (cosine) {
      negate = q == 1 ? !folded : q == 2 ? true : q == 3 ? folded : false;
    } else {
      negate = q == 0 ? folded : q == 2 ? !folded : q == 3;
    }
    if (!cosine && negative_x) negate = !negate;
    Fixed v;
    const int error = reduction_error + Series(r, use_cos, n, &v);
    Fixed low = v, high = v;
    AddUlps(&low, -error, n);
    AddUlps(&high, error, n);
    const double a = Nearest(low, n);
    // The value is positive and at least 2^-1022 unless the bound straddles zero.
    if (a != 0 && a == Nearest(high, n)) return negate ? -a : a;
    if (n == max_words) {
      const double nearest = Nearest(v, n);
      return negate ? -nearest : nearest;
    }
  }
}

}  // namespace trig
}  // namespace arbolith
