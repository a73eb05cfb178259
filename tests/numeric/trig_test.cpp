// Sin, Cos and SinCos against MPFR's correctly rounded results, and the
// special values against what x86_64 Linux gives.
#include "numeric/trig.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "model/heading.h"
#include "numeric/extended.h"
#include "numeric/trig_internal.h"
#include "numeric/trig_tables.h"

namespace {

using arbolith::Cos;
using arbolith::Sin;
using arbolith::SinCos;
namespace trig = arbolith::trig;

uint64_t Bits(double x) { return arbolith::BitsOf(x); }

// MPFR's correctly rounded sine and cosine of a double.
class Reference {
 public:
  explicit Reference(mpfr_prec_t precision = 53) {
    mpfr_init2(x_, 53);
    mpfr_init2(s_, precision);
    mpfr_init2(c_, precision);
  }
  ~Reference() { mpfr_clears(x_, s_, c_, static_cast<mpfr_ptr>(nullptr)); }
  void Of(double x, double* s, double* c) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    *s = mpfr_get_d(s_, MPFR_RNDN);
    *c = mpfr_get_d(c_, MPFR_RNDN);
  }
  mpfr_ptr Sin() { return s_; }
  mpfr_ptr Cos() { return c_; }

 private:
  mpfr_t x_, s_, c_;
};

// Counts the arguments where any of the three functions differs from MPFR
// in any bit, and reports the first few.
class Comparison {
 public:
  void Check(double x) {
    double want_s, want_c;
    reference_.Of(x, &want_s, &want_c);
    double s, c;
    SinCos(x, &s, &c);
    const bool ok = Bits(Sin(x)) == Bits(want_s) && Bits(Cos(x)) == Bits(want_c) &&
                    Bits(s) == Bits(want_s) && Bits(c) == Bits(want_c);
    if (!ok && ++failures_ <= 5) {
      ADD_FAILURE() << std::hexfloat << "x = " << x << ": Sin " << Sin(x) << " Cos " << Cos(x)
                    << " SinCos " << s << " " << c << ", correctly rounded " << want_s << " "
                    << want_c;
    }
  }
  int Failures() const { return failures_; }

 private:
  Reference reference_;
  int failures_ = 0;
};

double TurtleArgument(uint32_t float_bits) {
  return arbolith::ExtMulToDouble(arbolith::FloatFromBits(float_bits), arbolith::kDegree);
}

// What x86_64 Linux's sin and cos give; these reach the scene file's text.
struct Special {
  uint64_t x, sin, cos;
};
const Special kSpecials[] = {
    {0x0000000000000000, 0x0000000000000000, 0x3ff0000000000000},  // +0
    {0x8000000000000000, 0x8000000000000000, 0x3ff0000000000000},  // -0
    {0x0000000000000001, 0x0000000000000001, 0x3ff0000000000000},  // smallest subnormal
    {0x8000000000000001, 0x8000000000000001, 0x3ff0000000000000},
    {0x000fffffffffffff, 0x000fffffffffffff, 0x3ff0000000000000},  // largest subnormal
    {0x7ff0000000000000, 0xfff8000000000000, 0xfff8000000000000},  // +inf: the default NaN
    {0xfff0000000000000, 0xfff8000000000000, 0xfff8000000000000},  // -inf
    {0x7ff8000000000000, 0x7ff8000000000000, 0x7ff8000000000000},  // quiet NaNs pass through
    {0xfff8000000000000, 0xfff8000000000000, 0xfff8000000000000},
    {0x7ff8000000001234, 0x7ff8000000001234, 0x7ff8000000001234},
    {0xfff8000000001234, 0xfff8000000001234, 0xfff8000000001234},
    {0x7ff0000000001234, 0x7ff8000000001234, 0x7ff8000000001234},  // signalling: quieted
    {0xfff0000000001234, 0xfff8000000001234, 0xfff8000000001234},
    {0x7ff4000000000000, 0x7ffc000000000000, 0x7ffc000000000000},
    {0x7fffffffffffffff, 0x7fffffffffffffff, 0x7fffffffffffffff},
};

TEST(Trig, SpecialValuesAreThePlatformsBits) {
  for (const Special& t : kSpecials) {
    const double x = arbolith::DoubleFromBits(t.x);
    double s, c;
    SinCos(x, &s, &c);
    EXPECT_EQ(Bits(Sin(x)), t.sin) << std::hex << t.x;
    EXPECT_EQ(Bits(Cos(x)), t.cos) << std::hex << t.x;
    EXPECT_EQ(Bits(s), t.sin) << std::hex << t.x;
    EXPECT_EQ(Bits(c), t.cos) << std::hex << t.x;
  }
}

// The turtle's own angles: a float times k rounded at 64 bits, then to double.
TEST(Trig, AMillionTurtleArgumentsAgreeWithMpfr) {
  std::mt19937 rng(20261222);
  Comparison compare;
  int checked = 0;
  while (checked < 1000000) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    if ((bits & 0x7f800000u) == 0x7f800000u) continue;  // non-finite: see the specials
    compare.Check(TurtleArgument(bits));
    ++checked;
  }
  EXPECT_EQ(compare.Failures(), 0);
}

// Headings in the range a plant really turns through, where the short
// reduction does the work: every float from 1 to 1000 degrees is far too
// many, so every 997th.
TEST(Trig, HeadingsUpToAThousandDegreesAgreeWithMpfr) {
  Comparison compare;
  const uint32_t top = 0x447a0000u;  // 1000.0f
  for (uint32_t bits = 0x3f800000u; bits < top; bits += 997) {
    compare.Check(TurtleArgument(bits));
    compare.Check(-TurtleArgument(bits));
  }
  EXPECT_EQ(compare.Failures(), 0);
}

// Doubles with uniformly random bits: every exponent alike, up to DBL_MAX.
TEST(Trig, RandomDoublesOverTheWholeRangeAgreeWithMpfr) {
  std::mt19937_64 rng(7);
  Comparison compare;
  for (int i = 0; i < 100000; ++i) {
    const double x = arbolith::DoubleFromBits(rng());
    if (x != x || x - x != 0) continue;
    compare.Check(x);
  }
  EXPECT_EQ(compare.Failures(), 0);
}

// Where the reductions change hands, and the tiny-argument shortcuts end.
TEST(Trig, BoundariesAgreeWithMpfr) {
  Comparison compare;
  const double edges[] = {0x1p-28,
                          0x1p-27,
                          0x1p-26,
                          0x1p-25,
                          0.785398163397448279,
                          1.57079632679489656,
                          3.14159265358979312,
                          0x1.8p20,
                          0x1p53,
                          0x1p1023,
                          1.7976931348623157e308};
  for (double e : edges) {
    double x = e;
    for (int k = 0; k < 64; ++k) x = arbolith::DoubleFromBits(Bits(x) - 1);  // 64 doubles below
    for (int k = 0; k < 128; ++k) {
      if (x - x == 0) {
        compare.Check(x);
        compare.Check(-x);
      }
      x = arbolith::DoubleFromBits(Bits(x) + 1);
    }
  }
  EXPECT_EQ(compare.Failures(), 0);
}

// Arguments whose results lie closest to a rounding boundary: the twenty
// turtle arguments with the smallest margins that tools/trig_exhaustive
// found (the first within 7.3e-11 ulp of a midpoint), and doubles next to
// multiples of pi/2 where the result is tiny.
TEST(Trig, HardCasesAgreeWithMpfr) {
  const double hard[] = {
      0x1.7d2881a04bfadp+70,
      0x1.9f2fa0bdf4dd8p+106,
      0x1.02518f9cea595p+31,
      0x1.4b76642c02ed9p+95,
      0x1.baea1e19928dbp+46,
      0x1.81a2b52c150c2p+49,
      0x1.b06067e1cd3f6p+91,
      0x1.599df720e38fdp+50,
      0x1.184a0aa4b6f6ap-24,
      0x1.7f385d1d72164p+92,
      0x1.85749035ec1acp+102,
      0x1.783db8f832cc5p+96,
      0x1.c7a10696315f9p+117,
      0x1.22eff1de16a68p+49,
      0x1.0412c2bfe36fdp+61,
      0x1.a90bf0f4301ddp+104,
      0x1.4246ef74ee54p-21,
      0x1.3cc8a99a90aa5p-24,
      0x1.2df2bd22039b1p+71,
      0x1.48c4336a8e0dfp+28,
      // 6381956970095103 * 2^797, the double closest to a multiple of pi/2,
      // and the doubles nearest pi/2, pi, 2 pi, 3 pi/4 and 5 pi/2.
      0x1.6ac5b262ca1ffp+849,
      0x1.921fb54442d18p+0,
      0x1.921fb54442d18p+1,
      0x1.921fb54442d18p+2,
      0x1.2d97c7f3321d2p+1,
      0x1.f6a7a2955385ep+2,
  };
  Comparison compare;
  for (double x : hard) {
    compare.Check(x);
    compare.Check(-x);
  }
  EXPECT_EQ(compare.Failures(), 0);
}

// The slow path on its own, on arguments where it is rarely needed, so that
// a fault there cannot hide behind the fast path's rare use of it.
TEST(Trig, SlowPathAgreesWithMpfr) {
  std::mt19937_64 rng(11);
  Reference reference;
  int failures = 0;
  for (int i = 0; i < 3000; ++i) {
    double x = arbolith::DoubleFromBits(rng() & 0x7fffffffffffffffu);
    if (i % 2) x = static_cast<double>(rng() >> 11) * 0x1p-53 * 100;
    if (x - x != 0 || x < trig::kCosIsOne) continue;
    double want_s, want_c;
    reference.Of(x, &want_s, &want_c);
    if (Bits(trig::SlowSinOrCos(x, false)) != Bits(want_s) ||
        Bits(trig::SlowSinOrCos(x, true)) != Bits(want_c) ||
        Bits(trig::SlowSinOrCos(-x, false)) != Bits(-want_s)) {
      if (++failures <= 5) ADD_FAILURE() << std::hexfloat << "slow path wrong at " << x;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Where the widest try still leaves the rounding open, the answer is the
// nearest to the wide value, signed as the decided ones are. No argument
// needs all 64 words, so a limit of one or two words reaches that answer:
// 32 or 64 bits of fraction rarely decide a double.
TEST(Trig, SlowPathsLastAnswerKeepsItsSign) {
  std::mt19937_64 rng(29);
  Reference reference;
  int undecided_negative = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x = static_cast<double>(rng() >> 11) * 0x1p-53 * 100 + trig::kCosIsOne;
    double want_s, want_c;
    reference.Of(x, &want_s, &want_c);
    for (const int words : {1, 2}) {
      const struct {
        double got, want;
      } answers[] = {{trig::SlowSinOrCosWithin(x, false, words), want_s},
                     {trig::SlowSinOrCosWithin(-x, false, words), -want_s},
                     {trig::SlowSinOrCosWithin(x, true, words), want_c},
                     {trig::SlowSinOrCosWithin(-x, true, words), want_c}};
      for (const auto& a : answers) {
        if (a.want < 0) ++undecided_negative;
        // Within the wide value's error, a few units of 2^-32 at one word.
        ASSERT_LE(std::fabs(a.got - a.want), 0x1p-26)
            << std::hexfloat << x << " at " << words << " words: " << a.got << " for " << a.want;
      }
    }
  }
  EXPECT_GT(undecided_negative, 1000);
}

// The fast path's interval must hold the exact value: a bound too small
// would let the rounding test pass a wrong result on some other argument.
TEST(Trig, FastPathErrorStaysWithinItsBound) {
  std::mt19937_64 rng(5);
  Reference reference(200);
  mpfr_t sum;
  mpfr_init2(sum, 200);
  double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    double x;
    switch (i % 3) {
      case 0:
        x = arbolith::DoubleFromBits(rng() & 0x7fffffffffffffffu);
        break;
      case 1:
        x = static_cast<double>(rng() >> 11) * 0x1p-53 * 10;
        break;
      default:
        x = TurtleArgument(static_cast<uint32_t>(rng()) & 0x7fffffffu);
    }
    if (x - x != 0 || x < trig::kCosIsOne) continue;
    double unused_s, unused_c;
    reference.Of(x, &unused_s, &unused_c);
    trig::Approx a[2];
    trig::Approximate(x, &a[0], &a[1]);
    for (int k = 0; k < 2; ++k) {
      mpfr_set_d(sum, a[k].hi, MPFR_RNDN);
      mpfr_add_d(sum, sum, a[k].lo, MPFR_RNDN);
      mpfr_sub(sum, sum, k ? reference.Cos() : reference.Sin(), MPFR_RNDN);
      const double ratio = std::abs(mpfr_get_d(sum, MPFR_RNDN)) / a[k].err;
      if (ratio > worst) worst = ratio;
    }
  }
  mpfr_clear(sum);
  EXPECT_LT(worst, 1.0);
}

TEST(Trig, OddAndEvenSymmetry) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const double x = arbolith::DoubleFromBits(rng() & 0x7fffffffffffffffu);
    if (x - x != 0) continue;
    ASSERT_EQ(Bits(Sin(-x)), Bits(-Sin(x))) << std::hexfloat << x;
    ASSERT_EQ(Bits(Cos(-x)), Bits(Cos(x))) << std::hexfloat << x;
  }
}

// The tables against MPFR: pi/2 and 2/pi bit for bit, the table points as
// the nearest double-doubles, the splits exact.
TEST(Trig, TablesMatchMpfr) {
  mpfr_t pi, v, w;
  mpfr_inits2(5000, pi, v, w, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi, MPFR_RNDN);

  // 2/pi, word by word: floor(2/pi * 2^(32 (k + 1))) mod 2^32.
  mpfr_ui_div(v, 2, pi, MPFR_RNDN);
  for (int k = 0; k < static_cast<int>(sizeof trig::kTwoOverPi / sizeof trig::kTwoOverPi[0]); ++k) {
    mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
    mpfr_floor(w, v);
    EXPECT_EQ(mpfr_get_ui(w, MPFR_RNDN), trig::kTwoOverPi[k]) << "2/pi word " << k;
    mpfr_sub(v, v, w, MPFR_RNDN);
  }
  mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
  for (int k = 0; k < static_cast<int>(sizeof trig::kPiOverTwo / sizeof trig::kPiOverTwo[0]); ++k) {
    mpfr_floor(w, v);
    EXPECT_EQ(mpfr_get_ui(w, MPFR_RNDN), trig::kPiOverTwo[k]) << "pi/2 word " << k;
    mpfr_sub(v, v, w, MPFR_RNDN);
    mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
  }
  // pi/2 as a double-double.
  mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
  EXPECT_EQ(Bits(mpfr_get_d(v, MPFR_RNDN)), Bits(trig::kPiOverTwoHi));
  mpfr_sub_d(v, v, trig::kPiOverTwoHi, MPFR_RNDN);
  EXPECT_EQ(Bits(mpfr_get_d(v, MPFR_RNDN)), Bits(trig::kPiOverTwoLo));
  // pi/1024 in four parts, the first three short enough for exact products.
  mpfr_div_2ui(v, pi, 10, MPFR_RNDN);
  mpfr_sub_d(v, v, trig::kStep1, MPFR_RNDN);
  mpfr_sub_d(v, v, trig::kStep2, MPFR_RNDN);
  mpfr_sub_d(v, v, trig::kStep3, MPFR_RNDN);
  mpfr_sub_d(v, v, trig::kStep4, MPFR_RNDN);
  EXPECT_LT(std::abs(mpfr_get_d(v, MPFR_RNDN)), 0x1p-135);
  for (double part : {trig::kStep1, trig::kStep2, trig::kStep3}) {
    EXPECT_EQ(Bits(part) & ((uint64_t{1} << 29) - 1), 0u) << std::hexfloat << part;
  }
  // The table points t_i = i pi/1024.
  for (int i = 0; i <= trig::kTableSteps / 2; ++i) {
    const trig::SinCosPoint& p = trig::kSinCosTable[i];
    mpfr_mul_ui(w, pi, static_cast<unsigned long>(i), MPFR_RNDN);
    mpfr_div_ui(w, w, 2 * trig::kTableSteps, MPFR_RNDN);
    for (int k = 0; k < 2; ++k) {
      if (k) {
        mpfr_cos(v, w, MPFR_RNDN);
      } else {
        mpfr_sin(v, w, MPFR_RNDN);
      }
      const double hi = k ? p.cos_hi : p.sin_hi, lo = k ? p.cos_lo : p.sin_lo;
      const double top = k ? p.cos_top : p.sin_top, bottom = k ? p.cos_bottom : p.sin_bottom;
      EXPECT_EQ(Bits(mpfr_get_d(v, MPFR_RNDN)), Bits(hi)) << "point " << i;
      mpfr_sub_d(v, v, hi, MPFR_RNDN);
      EXPECT_EQ(Bits(mpfr_get_d(v, MPFR_RNDN)), Bits(lo)) << "point " << i;
      EXPECT_EQ(top + bottom, hi) << "point " << i;
      EXPECT_EQ(Bits(top) & ((uint64_t{1} << 27) - 1), 0u) << "point " << i;
      EXPECT_EQ(Bits(bottom) & ((uint64_t{1} << 27) - 1), 0u) << "point " << i;
    }
  }
  mpfr_clears(pi, v, w, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
