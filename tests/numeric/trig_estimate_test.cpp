// The plain-double sine and cosine estimate, and the decision of the
// direction's floats from it: the bound checked against Sin and Cos (which
// trig_test proves against MPFR), and the decision against the exact
// formation at the float midpoints where it must not decide.
#include "numeric/trig_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "model/heading.h"
#include "numeric/extended.h"
#include "numeric/trig.h"

namespace {

using arbolith::Direction;
using arbolith::EstimateSinCos;
using arbolith::Heading;
using arbolith::kEstimateError;

std::uint64_t Bits(double x) { return arbolith::BitsOf(x); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Where an estimate is given, the correctly rounded value lies within the
// bound, with its sign, and the estimate is 0 or at least 2^-500.
void ExpectWithinBound(double x) {
  double es = 7, ec = 7;
  if (!EstimateSinCos(x, &es, &ec)) {
    EXPECT_EQ(es, 7) << "nothing is written when the answer is false";
    return;
  }
  double s, c;
  arbolith::SinCos(x, &s, &c);
  ASSERT_LE(std::fabs(s - es), kEstimateError * std::fabs(es)) << std::hexfloat << x;
  ASSERT_LE(std::fabs(c - ec), kEstimateError * std::fabs(ec)) << std::hexfloat << x;
  ASSERT_EQ(std::signbit(s), std::signbit(es)) << std::hexfloat << x;
  ASSERT_EQ(std::signbit(c), std::signbit(ec)) << std::hexfloat << x;
  ASSERT_TRUE(es == 0 || std::fabs(es) >= 0x1p-500) << std::hexfloat << x;
  ASSERT_GE(std::fabs(ec), 0x1p-500) << std::hexfloat << x;
}

TEST(EstimateSinCos, IsWithinItsBoundOnTheTurtlesArguments) {
  std::mt19937 rng(2718);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    ExpectWithinBound(arbolith::ExtMulToDouble(arbolith::FloatFromBits(bits), arbolith::kDegree));
  }
}

TEST(EstimateSinCos, IsWithinItsBoundOnDoublesOfEveryMagnitudeItAnswers) {
  std::mt19937_64 rng(3141);
  std::uniform_real_distribution<double> exponent(-40, 21);
  for (int i = 0; i < 1000000; ++i) {
    const double x = std::ldexp(1 + std::ldexp(static_cast<double>(rng() >> 12), -52),
                                static_cast<int>(exponent(rng)));
    ExpectWithinBound(rng() & 1 ? -x : x);
  }
}

// Just off the multiples of pi/2, where one result is small and the
// reduction's error counts most.
TEST(EstimateSinCos, IsWithinItsBoundNearTheMultiplesOfAQuarterTurn) {
  for (int k = 1; k < 200000; k += 7) {
    double x = k * 1.5707963267948966;
    for (int step = 0; step < 8; ++step) {
      ExpectWithinBound(x);
      x = std::nextafter(x, 0.0);
    }
  }
}

struct EdgeCase {
  double x;
  bool answered;
};

TEST(EstimateSinCos, AnswersOnlyWhereItsBoundIsProven) {
  const EdgeCase kCases[] = {
      {0.0, true},
      {-0.0, true},
      {0x1p-500, true},
      {0x1.fffffffffffffp-501, false},  // a product of two could leave the normal doubles
      {4.9e-324, false},
      {0x1.fffffffffffffp-28, true},  // x and 1, exactly
      {0x1p-27, true},
      {1.0, true},
      {0x1.7ffffffffffffp20, true},  // the largest moderate argument
      {0x1.8p20, false},
      {1e300, false},
      {INFINITY, false},
      {-INFINITY, false},
      {NAN, false},
  };
  for (const EdgeCase& e : kCases) {
    double s, c;
    EXPECT_EQ(EstimateSinCos(e.x, &s, &c), e.answered) << std::hexfloat << e.x;
    ExpectWithinBound(e.x);
  }
}

TEST(EstimateSinCos, GivesSinsAndCossOwnBitsBelowTwoToTheMinus27) {
  for (const double x : {0.0, -0.0, 0x1p-500, -0x1.234p-100, 0x1.fffffffffffffp-28}) {
    double s, c;
    ASSERT_TRUE(EstimateSinCos(x, &s, &c));
    EXPECT_EQ(Bits(s), Bits(arbolith::Sin(x)));
    EXPECT_EQ(Bits(c), Bits(arbolith::Cos(x)));
  }
}

// An estimate as far from the double it stands for as the bound allows,
// on the side given: d * (1 + side * kEstimateError / (1 + kEstimateError)).
double Far(double d, double side) { return d * (1 + side * kEstimateError / (1 + kEstimateError)); }

// Random doubles a heading's sines and cosines could be, and estimates of
// them anywhere within the bound, the ends included: whenever the decision
// is taken, it is FromSinCos's. It must be taken nearly always.
TEST(HeadingFromEstimates, DecidesAsTheExactFormationDoesWheneverItDecides) {
  std::mt19937_64 rng(1618);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_real_distribution<double> side(-1, 1);
  int undecided = 0;
  const int kTrials = 1000000;
  for (int i = 0; i < kTrials; ++i) {
    double v[4];
    for (double& d : v) {
      d = unit(rng);
      if (rng() % 8 == 0) d = std::ldexp(d, -static_cast<int>(rng() % 400));  // small values too
    }
    double e[4];
    for (int k = 0; k < 4; ++k) {
      const unsigned how = rng() % 4;
      e[k] = how == 0 ? Far(v[k], 1) : how == 1 ? Far(v[k], -1) : Far(v[k], side(rng));
    }
    Direction decided;
    if (!Heading::FromEstimates(e[0], e[1], e[2], e[3], kEstimateError, &decided)) {
      ++undecided;
      continue;
    }
    const Direction exact = Heading::FromSinCos(v[0], v[1], v[2], v[3]);
    ASSERT_TRUE(SameBits(decided.x, exact.x)) << i;
    ASSERT_TRUE(SameBits(decided.y, exact.y)) << i;
    ASSERT_TRUE(SameBits(decided.z, exact.z)) << i;
  }
  EXPECT_LT(undecided, kTrials / 1000);
}

// Each component's double just below a float midpoint, with an estimate
// above it by nearly the whole bound: a decision on too narrow an interval
// would pick the float above. The other values are exact powers of two,
// so the component is the double itself rounded to float.
struct MidpointCase {
  const char* component;
  double sin_a, cos_a, sin_b, cos_b;
  int index;  // of the value placed near the midpoint
};

TEST(HeadingFromEstimates, LeavesOpenWhatAMidpointCouldTurnEitherWay) {
  const double midpoint = 0.75 + 0x1p-25;  // between 0.75f and the float after it
  const double below = std::nextafter(midpoint, 0.0);
  const MidpointCase kCases[] = {
      {"x", 1, below, 0.5, 0.5, 1},  {"x", 1, -below, 0.5, 0.5, 1}, {"y", 1, 0.5, below, 0.5, 2},
      {"y", 1, 0.5, -below, 0.5, 2}, {"z", below, 0.5, 0.5, 1, 0},  {"z", -below, 0.5, 0.5, 1, 0},
      {"z", 1, 0.5, 0.5, below, 3},  {"z", 1, 0.5, 0.5, -below, 3},
  };
  for (const MidpointCase& m : kCases) {
    double v[4] = {m.sin_a, m.cos_a, m.sin_b, m.cos_b};
    const Direction exact = Heading::FromSinCos(v[0], v[1], v[2], v[3]);
    double e[4];
    for (int k = 0; k < 4; ++k) e[k] = v[k];
    e[m.index] = Far(v[m.index], 0.999);
    // The z product has two estimates: both pushed the same way.
    if (m.component[0] == 'z') e[m.index == 0 ? 3 : 0] = Far(v[m.index == 0 ? 3 : 0], 0.999);
    Direction decided;
    if (Heading::FromEstimates(e[0], e[1], e[2], e[3], kEstimateError, &decided)) {
      EXPECT_TRUE(SameBits(decided.x, exact.x)) << m.component;
      EXPECT_TRUE(SameBits(decided.y, exact.y)) << m.component;
      EXPECT_TRUE(SameBits(decided.z, exact.z)) << m.component;
    }
    // Away from the midpoint by more than the bound, it decides.
    e[m.index] = Far(std::nextafter(0.75, 0.0) * (v[m.index] < 0 ? -1 : 1), 0.999);
    EXPECT_TRUE(Heading::FromEstimates(e[0], e[1], e[2], e[3], kEstimateError, &decided))
        << m.component;
  }
}

}  // namespace
