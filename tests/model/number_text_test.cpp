#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/number_text_memo.h"
#include "tests/exact_decimal.h"

namespace {

using arbolith::WriteNumberText;

float FromBits(std::uint32_t bits) { return arbolith::FloatFromBits(bits); }

std::string Text(float v) {
  char buf[arbolith::kMaxNumberText + 8];
  char* end = WriteNumberText(buf, v);
  return std::string(buf, end);
}

struct Case {
  std::uint32_t bits;
  const char* text;
};

// Inputs as exact bits; the comment gives the value.
const Case kCases[] = {
    {0x00000000, "0.000000"},                     // 0
    {0x80000000, "0.000000"},                     // -0: no sign
    {0x40000000, "2.000000"},                     // 2
    {0x41200000, "10.000000"},                    // 10
    {0xc0a00000, "-5.000000"},                    // -5
    {0x410a9066, "8.660254"},                     // 8.66025352
    {0x3e4ccccd, "0.200000"},                     // nearest float to 0.2
    {0x329a2e33, "0.000000"},                     // 1.79489685e-8
    {0xb29a2e33, "-0.000000"},                    // -1.79489685e-8 keeps its sign
    {0x34ffffff, "0.000000"},                     // 4.76837130e-7, the largest float below 2^-21
    {0xb4ffffff, "-0.000000"},                    // its negative
    {0x35000000, "0.000000"},                     // 2^-21, the first whose digits are formed
    {0x350637bd, "0.000000"},                     // 4.99999999e-7, just below half a millionth
    {0x350637bf, "0.000001"},                     // 5.00000112e-7
    {0x3f7ffff9, "1.000000"},                     // 0.999999583: the carry reaches the integer
    {0x3c000000, "0.007813"},                     // 0.0078125: tie, away from zero
    {0xbc000000, "-0.007813"},                    // -0.0078125
    {0x47f12065, "123456.789063"},                // 123456.7890625: tie
    {0x4b800000, "16777216.000000"},              // 2^24
    {0x3d200000, "0.039063"},                     // 0.0390625: tie
    {0x00000001, "0.000000"},                     // smallest subnormal
    {0x807fffff, "-0.000000"},                    // largest negative subnormal
    {0x5f800000, "18446744073709551616.000000"},  // 2^64, first 128-bit integer
    {0x5f7fffff, "18446742974197923840.000000"},  // largest float below 2^64
    {0x7f7fffff, "340282346638528859811704183484516925440.000000"},  // FLT_MAX
    {0xff7fffff, "-340282346638528859811704183484516925440.000000"},
    {0x7f800000, "1.#INF00"},
    {0xff800000, "-1.#INF00"},
    {0xffc00000, "-1.#IND00"},  // default NaN: sign and quiet bit alone
    {0x7fc00000, "1.#QNAN0"},
    {0xffc00001, "-1.#QNAN0"},  // payload beyond the quiet bit
    {0x7f800001, "1.#QNAN0"},   // signalling
    {0xff800001, "-1.#QNAN0"},
};

TEST(NumberText, Table) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Text(FromBits(c.bits)), c.text) << std::hex << c.bits;
  }
}

TEST(NumberText, TableAgreesWithExactReference) {
  for (const Case& c : kCases) {
    EXPECT_EQ(arbolith_test::ExactSixDecimals(FromBits(c.bits)), c.text) << std::hex << c.bits;
  }
}

// A value is a six-decimal tie exactly when it is an odd multiple of 2^-7;
// printf rounds those to even, everywhere else it is exact like us.
bool IsTie(float v) {
  const double scaled = static_cast<double>(v) * 128.0;
  return std::fabs(scaled) < 1e15 && scaled == std::floor(scaled) &&
         std::fmod(std::fabs(scaled), 2.0) == 1.0;
}

TEST(NumberText, AgreesWithPrintfAwayFromTies) {
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  std::uniform_real_distribution<float> coordinate(-2000.0f, 2000.0f);
  char printed[512];
  int compared = 0;
  for (int i = 0; i < 400000; ++i) {
    // Half raw bit patterns (every exponent), half scene-like coordinates.
    const float v = (i % 2 == 0) ? FromBits(any_bits(rng)) : coordinate(rng);
    if (std::isnan(v) || std::isinf(v) || v == 0 || IsTie(v)) continue;
    std::snprintf(printed, sizeof printed, "%.6f", static_cast<double>(v));
    ASSERT_EQ(Text(v), printed) << std::hexfloat << v;
    ++compared;
  }
  EXPECT_GT(compared, 300000);
}

TEST(NumberText, TiesRoundAwayFromZeroEverywhere) {
  // Every odd multiple of 2^-7 with a small integer part, both signs.
  for (int k = 1; k < 2 * 128 * 300; k += 2) {
    const float v = static_cast<float>(k) / 128.0f;
    ASSERT_EQ(Text(v), arbolith_test::ExactSixDecimals(v)) << v;
    ASSERT_EQ(Text(-v), arbolith_test::ExactSixDecimals(-v)) << v;
  }
}

TEST(NumberText, NeverLongerThanItsBound) {
  EXPECT_EQ(Text(-FLT_MAX).size(), arbolith::kMaxNumberText);
}

TEST(NumberText, EveryGroupOfSixDecimalsAgreesWithExactReference) {
  // Every eighth float in [1, 2) is less than a millionth from the next, so
  // the decimals take each of their 10^6 values, carries into the integer
  // included; the digit pairs come from one fixed-point product each.
  for (std::uint32_t bits = 0x3f800000; bits < 0x40000000; bits += 8) {
    const float v = FromBits(bits);
    ASSERT_EQ(Text(v), arbolith_test::ExactSixDecimals(v)) << std::hex << bits;
  }
}

TEST(NumberText, EveryLengthOfIntegerPartAgreesWithExactReference) {
  // Each power of ten, a few floats either side, from 1 to past 2^24 where
  // the integer forms end.
  for (float p = 1.0f; p <= 1e9f; p *= 10.0f) {
    const std::uint32_t bits = arbolith::BitsOf(p);
    for (std::uint32_t b = bits - 40; b <= bits + 40; ++b) {
      ASSERT_EQ(Text(FromBits(b)), arbolith_test::ExactSixDecimals(FromBits(b))) << std::hex << b;
      ASSERT_EQ(Text(-FromBits(b)), arbolith_test::ExactSixDecimals(-FromBits(b))) << std::hex << b;
    }
  }
}

TEST(NumberText, TheMemoWritesWhatThePlainConversionWrites) {
  // Few distinct values, so most writes hit; colliding slots and texts too
  // long to keep are among them.
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  std::vector<float> pool;
  for (int i = 0; i < 600; ++i) pool.push_back(FromBits(any_bits(rng)));
  pool.push_back(0.0f);
  pool.push_back(-0.0f);
  pool.push_back(FLT_MAX);
  arbolith::NumberTextMemo memo;
  char room[arbolith::kMaxNumberText] = {};
  for (int i = 0; i < 200000; ++i) {
    const float v = pool[rng() % pool.size()];
    char* end = memo.Write(room, v);
    ASSERT_EQ(std::string(room, end), Text(v)) << std::hex << i;
  }
}

}  // namespace
