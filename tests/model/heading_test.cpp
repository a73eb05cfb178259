// The decision of a direction's floats from estimates of the sines and
// cosines (numeric/trig_estimate.h): against the exact formation, and at the
// float midpoints where it must not decide.
#include "model/heading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numeric/primitives.h"
#include "numeric/trig_estimate.h"

namespace {

using arbolith::BitsOf;
using arbolith::Direction;
using arbolith::Heading;
using arbolith::kEstimateError;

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
    ASSERT_EQ(BitsOf(decided.x), BitsOf(exact.x)) << i;
    ASSERT_EQ(BitsOf(decided.y), BitsOf(exact.y)) << i;
    ASSERT_EQ(BitsOf(decided.z), BitsOf(exact.z)) << i;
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
      EXPECT_EQ(BitsOf(decided.x), BitsOf(exact.x)) << m.component;
      EXPECT_EQ(BitsOf(decided.y), BitsOf(exact.y)) << m.component;
      EXPECT_EQ(BitsOf(decided.z), BitsOf(exact.z)) << m.component;
    }
    // Away from the midpoint by more than the bound, it decides.
    e[m.index] = Far(std::nextafter(0.75, 0.0) * (v[m.index] < 0 ? -1 : 1), 0.999);
    EXPECT_TRUE(Heading::FromEstimates(e[0], e[1], e[2], e[3], kEstimateError, &decided))
        << m.component;
  }
}

}  // namespace
