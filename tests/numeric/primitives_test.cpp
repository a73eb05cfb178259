/*
 * Checks the integer and bit helpers, either against a second form of the same operation or
 * against answers worked out apart from them. Products and leading-zero counts are taken in both
 * the default and the portable form; rounding decisions come from a table. Random operands come
 * from generators with fixed seeds, so a failure repeats, and the tests share no state.
 */
#include "numeric/primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace {

using arbolith::LeadingZeros;
using arbolith::LeadingZerosPortable;
using arbolith::Multiply64;
using arbolith::Multiply64Portable;
using arbolith::RoundsUp;
using std::uint64_t;

TEST(Primitives, PortableProductMatchesTheWideOne) {
  // Values at the borders of the 32-bit halves and of the word, where carries between partial
  // products are likeliest to go wrong. They meet each other and the random values in both orders.
  const uint64_t edges[] = {0,
                            1,
                            0xffffffffu,
                            0x100000000u,
                            0xffffffffffffffffu,
                            0x8000000000000000u,
                            0x001fffffffffffffu};
  std::vector<uint64_t> values(std::begin(edges), std::end(edges));
  std::mt19937_64 rng(9);
  for (int i = 0; i < 200; ++i) values.push_back(rng());
  for (uint64_t a : values) {
    for (uint64_t b : values) {
      uint64_t hi, lo, phi, plo;
      Multiply64(a, b, &hi, &lo);
      Multiply64Portable(a, b, &phi, &plo);
      ASSERT_EQ(hi, phi) << a << " * " << b;
      ASSERT_EQ(lo, plo) << a << " * " << b;
      // The low word is the product mod 2^64 in any case.
      ASSERT_EQ(lo, a * b);
    }
  }
  // And one product checked by hand: (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  uint64_t hi, lo;
  // Needs no second form to agree with: the high word is 2^64 - 2 and the low word 1.
  Multiply64Portable(0xffffffffffffffffu, 0xffffffffffffffffu, &hi, &lo);
  EXPECT_EQ(hi, 0xfffffffffffffffeu);
  EXPECT_EQ(lo, 1u);
}

TEST(Primitives, LeadingZerosCountsEveryPlaceBothWays) {
  std::mt19937_64 rng(3);
  for (int k = 0; k < 64; ++k) {
    const uint64_t top = uint64_t{1} << k;
    // Bit k alone, then with random bits below it, then with all of them set; none may change the
    // count. For k = 5 these lie in 32 to 63, and the answer is 58. Zero is not tried.
    for (const uint64_t x : {top, top | (rng() & (top - 1)), top | (top - 1)}) {
      EXPECT_EQ(LeadingZeros(x), 63 - k) << x;
      EXPECT_EQ(LeadingZerosPortable(x), 63 - k) << x;
    }
  }
}

TEST(Primitives, RoundsUpToNearestWithTiesToEven) {
  const struct {
    // The part cut off, half a unit of the last kept place, and the kept bits, of which the parity
    // settles a tie.
    uint64_t tail, half, kept;
    bool up;
  } cases[] = {
      {0, 4, 6, false},
      {3, 4, 6, false},
      {4, 4, 6, false},  // exactly the half, even: down
      {4, 4, 7, true},   // exactly the half, odd: up
      {5, 4, 6, true},
      {7, 4, 7, true},
      {0, 4, 7, false},
      {uint64_t{1} << 63, uint64_t{1} << 63, 1, true},
      {(uint64_t{1} << 63) - 1, uint64_t{1} << 63, 1, false},
      {2, 2, 0, false},
      {3, 2, 0, true},  // a round bit over a sticky bit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundsUp(c.tail, c.half, c.kept), c.up) << c.tail << " " << c.half << " " << c.kept;
  }
}

TEST(Primitives, FloatAndDoubleBitsGoBothWays) {
  EXPECT_EQ(arbolith::BitsOf(-0.0f), 0x80000000u);
  EXPECT_EQ(arbolith::BitsOf(1.0), 0x3ff0000000000000u);
  EXPECT_EQ(arbolith::FloatFromBits(0x3f800000u), 1.0f);
  EXPECT_EQ(arbolith::DoubleFromBits(0xc000000000000000u), -2.0);
  std::mt19937_64 rng(5);
  for (int i = 0; i < 1000; ++i) {
    const uint64_t b = rng();
    // Random patterns can be NaNs, so the bits are compared, not the values.
    EXPECT_EQ(arbolith::BitsOf(arbolith::DoubleFromBits(b)), b);
    EXPECT_EQ(arbolith::BitsOf(arbolith::FloatFromBits(static_cast<std::uint32_t>(b))),
              static_cast<std::uint32_t>(b));
  }
}

}  // namespace
