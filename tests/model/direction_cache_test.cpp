#include "model/direction_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "model/heading.h"
#include "numeric/primitives.h"

namespace {

using arbolith::BitsOf;
using arbolith::Direction;
using arbolith::Heading;

float RandomAngle(std::mt19937& rng) {
  // With the angles a plant scales down to nothing (below 2^-27 radians
  // sin and cos are x and 1), a float's smallest, and the two sides of
  // 1.5 * 2^20 radians, where the estimates stop.
  static const float kSpecial[] = {0.0f,      -0.0f,      90.0f,           180.0f,   270.0f,
                                   -90.0f,    1e30f,      -1e-30f,         INFINITY, -INFINITY,
                                   NAN,       92.609993f, 0x1.fb75e2p-29f, 1e-45f,   -3e-38f,
                                   9.0111e7f, 9.0113e7f,  0x1.c63bcap-22f, 2e-6f,    -1.2e-6f};
  switch (rng() % 5) {
    case 0:
      return kSpecial[rng() % (sizeof kSpecial / sizeof kSpecial[0])];
    case 4:  // a scaled angle, as a seed that scales on every level makes
      return std::ldexp(std::uniform_real_distribution<float>(-1, 1)(rng),
                        -static_cast<int>(rng() % 100));
    case 1:
      return static_cast<float>(static_cast<int>(rng() % 49) - 24) * 30.0f;
    case 2: {
      return arbolith::FloatFromBits(static_cast<std::uint32_t>(rng()));
    }
    default:
      return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
  }
}

TEST(DirectionCache, AgreesWithThePlainFunctionsOnRandomHeadings) {
  std::mt19937 rng(4242);
  arbolith::DirectionCache cache;
  Heading h;
  for (int i = 0; i < 400000; ++i) {
    // Often keep one angle or both, so the cache hits as well as misses.
    const unsigned change = rng() % 4;
    if (change & 1u) h.xzarc = RandomAngle(rng);
    if (change & 2u) h.yzarc = RandomAngle(rng);
    const Direction d = cache.Get(h);
    ASSERT_EQ(BitsOf(d.x), BitsOf(h.XComponent())) << h.xzarc << " " << h.yzarc;
    ASSERT_EQ(BitsOf(d.y), BitsOf(h.YComponent())) << h.xzarc << " " << h.yzarc;
    ASSERT_EQ(BitsOf(d.z), BitsOf(h.ZComponent())) << h.xzarc << " " << h.yzarc;
  }
}

}  // namespace
