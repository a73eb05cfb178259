// The plain-double sine and cosine estimate: its bound checked against Sin
// and Cos (which trig_test proves against MPFR). The direction's floats
// decided from it are tested in tests/model/heading_test.cpp.
#include "numeric/trig_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "model/heading.h"  // kDegree: the turtle's arguments
#include "numeric/extended.h"
#include "numeric/trig.h"

namespace {

using arbolith::EstimateSinCos;
using arbolith::kEstimateError;

std::uint64_t Bits(double x) { return arbolith::BitsOf(x); }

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

}  // namespace
