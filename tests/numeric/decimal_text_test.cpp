// The exact conversions between doubles and decimal text, and the sine,
// cosine and tangent of degrees: against values written down, and, for
// the texts, the round trip and the fewest digits over many doubles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "numeric/decimal_double.h"
#include "numeric/degrees.h"
#include "numeric/primitives.h"
#include "numeric/shortest_text.h"

namespace {

using arbolith::BitsOf;
using arbolith::DoubleFromBits;

// PutShortest must both end the text with a NUL and return its length without that NUL. The string
// built from out on return relies on the first, and the comparison with strlen checks the two
// against each other.
std::string Text(double x) {
  char out[arbolith::kShortestRoom];
  const std::size_t n = arbolith::PutShortest(x, out);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

// The double a decimal text of digits, an optional point and an exponent
// reads as, by the program's own reader.
bool Read(const std::string& text, double* out) {
  // The digits are gathered without the point, and each one after it lowers the exponent by one:
  // "1.5e-7" becomes "15" with -1 - 7 = -8. Characters aren't checked, so only texts of finite
  // doubles belong here.
  std::string digits;
  int exponent = 0;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  bool point = false;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      point = true;
    } else {
      digits += text[i];
      if (point) --exponent;
    }
  }
  // stoi takes the sign the text writes, so "1e+21" adds 21 and "1e-7" subtracts 7.
  if (i < text.size()) exponent += std::stoi(text.substr(i + 1));
  if (!arbolith::DoubleOfDecimal(digits.data(), digits.size(), exponent, out)) return false;
  // The sign is applied after the conversion, so "-0" comes back as negative zero.
  if (negative) *out = -*out;
  return true;
}

// The cases pin where the notation changes: 1e20 is written out but 1e21 takes an exponent, and
// 0.000001 is written out but 1e-7 isn't. Negative zero keeps its sign, while a NaN loses both
// sign and payload.
TEST(ShortestText, PrintsAsECMAScriptDoes) {
  struct {
    std::uint64_t bits;
    const char* text;
  } const cases[] = {
      {0x0000000000000000, "0"},
      {0x8000000000000000, "-0"},
      {0x3ff0000000000000, "1"},
      {0x3fe0000000000000, "0.5"},
      {0x3fb999999999999a, "0.1"},
      {0x3fd3333333333333, "0.3"},
      {0x3fd3333333333334, "0.30000000000000004"},
      {0x4059000000000000, "100"},
      {0x444b1ae4d6e2ef50, "1e+21"},
      {0x4415af1d78b58c40, "100000000000000000000"},  // 1e20
      {0x3e8421f5f40d8376, "1.5e-7"},
      {0x3eb0c6f7a0b5ed8d, "0.000001"},
      {0x3e7ad7f29abcaf48, "1e-7"},
      {0x0000000000000001, "5e-324"},
      {0x000fffffffffffff, "2.225073858507201e-308"},
      {0x0010000000000000, "2.2250738585072014e-308"},
      {0x7fefffffffffffff, "1.7976931348623157e+308"},
      {0x4340000000000000, "9007199254740992"},
      {0x4340000000000001, "9007199254740994"},
      {0x44b52d02c7e14af6, "1e+23"},
      {0x3fd5555555555555, "0.3333333333333333"},
      {0xc00921fb54442d18, "-3.141592653589793"},
      {0x401c47ae147ae148, "7.07"},
      {0x7ff0000000000000, "Infinity"},
      {0xfff0000000000000, "-Infinity"},
      {0x7ff8000000000000, "NaN"},
      {0xfff8000000000001, "NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text(DoubleFromBits(c.bits)), c.text);
  }
}

TEST(ShortestText, ReadsBackWithTheFewestDigits) {
  // Doubles of every binade and every kind: random bits, and the powers of
  // two, whose lower neighbour is nearer than the upper one.
  std::uint64_t state = 0x2545f4914f6cdd1dull;
  // A xorshift generator: a state of zero would stay zero for good, so the seed must not be zero.
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 30000; ++i) {
    std::uint64_t bits = next();
    if (i % 3 == 1) bits &= 0xfff0000000000000ull;  // a power of two
    // The remainder is 0 to 2046, so this kind never has the exponent field 2047 of infinities and
    // NaNs.
    if (i % 3 == 2) bits = (bits & 0x800fffffffffffffull) | ((next() % 2047) << 52);
    const double x = DoubleFromBits(bits);
    // Infinities and NaNs give NaN here, which compares unequal to 0, so they are skipped.
    if (x - x != 0) continue;
    const std::string t = Text(x);
    SCOPED_TRACE(t);
    double back;
    ASSERT_TRUE(Read(t, &back));
    ASSERT_EQ(BitsOf(back), BitsOf(x));
    // One digit fewer, cut or raised, reads back to another double.
    std::string digits;
    // The text is split again into digits and exponent: "0.30000000000000004" ends as
    // "30000000000000004" and -17. The shorter candidates are then 3000000000000000 and
    // 3000000000000001, both times 10^-16.
    int exponent = 0;
    bool point = false;
    const std::size_t e = t.find('e');
    for (const char c : t.substr(0, e)) {
      if (c == '.') point = true;
      if (c < '0' || c > '9') continue;
      digits += c;
      if (point) --exponent;
    }
    if (e != std::string::npos) exponent += std::stoi(t.substr(e + 1));
    // For a zero, find_first_not_of returns npos and the erase empties the string, so the size
    // test below skips it.
    digits.erase(0, digits.find_first_not_of('0'));
    while (!digits.empty() && digits.back() == '0') digits.pop_back(), ++exponent;
    if (digits.size() < 2) continue;
    // The digits carry no sign, so the candidates are compared with the absolute value.
    const double magnitude = x < 0 ? -x : x;
    // The cut and the raised text are the nearest decimals of that length on either side of the
    // full one. Rounding keeps order, so if neither reads back to x, no other text as short does.
    for (int up = 0; up < 2; ++up) {
      std::string shorter = digits.substr(0, digits.size() - 1);
      if (up == 1) {
        // Raising carries through trailing nines: "199" becomes "200", and "99" becomes "00" and
        // then "100".
        int k = static_cast<int>(shorter.size()) - 1;
        while (k >= 0 && shorter[k] == '9') shorter[k--] = '0';
        if (k < 0) shorter.insert(0, "1");
        else ++shorter[k];
      }
      double other;
      // Raising the digits of the largest double goes past the range, and a text that reads as no
      // double can't be a shorter form of x.
      if (!arbolith::DoubleOfDecimal(shorter.data(), shorter.size(), exponent + 1, &other)) continue;
      EXPECT_NE(BitsOf(other), BitsOf(magnitude)) << shorter << "e" << exponent + 1;
    }
  }
}

TEST(DecimalDouble, ReadsTheNearestDouble) {
  struct {
    const char* digits;
    int exponent;
    std::uint64_t bits;
  } const cases[] = {
      {"1", -1, 0x3fb999999999999a},
      {"9007199254740993", 0, 0x4340000000000000},  // a tie: to even
      {"9007199254740995", 0, 0x4340000000000002},
      {"90071992547409930000000000000000000000001", -25, 0x4340000000000001},  // just past the tie
      {"22250738585072011", -324, 0x000fffffffffffff},
      {"49", -325, 0x0000000000000001},
      {"24703282292062328", -340, 0x0000000000000001},  // just above half the least
      {"24703282292062327", -340, 0x0000000000000000},  // just below
      {"17976931348623158", 292, 0x7fefffffffffffff},
      {"1", 23, 0x44b52d02c7e14af6},
      {"0000123000", -5, 0x3ff3ae147ae147ae},  // 1.23
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + "e" + std::to_string(c.exponent));
    // None of the cases expects -1, so a call that returned true without writing would show.
    double v = -1;
    ASSERT_TRUE(arbolith::DoubleOfDecimal(c.digits, std::strlen(c.digits), c.exponent, &v));
    EXPECT_EQ(BitsOf(v), c.bits);
  }
  double v;
  // The largest double's own digits end in 7; with 8 they still round down to it, but with 9 they
  // lie beyond the halfway point to 2^1024.
  EXPECT_FALSE(arbolith::DoubleOfDecimal("17976931348623159", 17, 292, &v));  // rounds past the largest
  EXPECT_FALSE(arbolith::DoubleOfDecimal("1", 1, 400, &v));
}

TEST(Degrees, TurnsAreExactWhereTheyShouldBe) {
  struct {
    double (*f)(double);
    double degrees;
    std::uint64_t bits;
  } const cases[] = {
      {arbolith::SinDegrees, 0, 0x0000000000000000},
      {arbolith::SinDegrees, -0.0, 0x8000000000000000},
      {arbolith::SinDegrees, 90, 0x3ff0000000000000},
      {arbolith::SinDegrees, 180, 0x0000000000000000},
      {arbolith::SinDegrees, -180, 0x8000000000000000},
      {arbolith::SinDegrees, 270, 0xbff0000000000000},
      {arbolith::SinDegrees, 360 * 1e6 + 90, 0x3ff0000000000000},
      {arbolith::SinDegrees, 30, 0x3fdfffffffffffff},   // sin of pi/6 rounded
      {arbolith::SinDegrees, -30, 0xbfdfffffffffffff},  // odd, bit for bit
      {arbolith::SinDegrees, 150, 0x3fdfffffffffffff},
      {arbolith::CosDegrees, 0, 0x3ff0000000000000},
      {arbolith::CosDegrees, 90, 0x0000000000000000},
      {arbolith::CosDegrees, 180, 0xbff0000000000000},
      {arbolith::CosDegrees, -60, 0x3fdfffffffffffff},
      {arbolith::CosDegrees, 45, 0x3fe6a09e667f3bcd},
      {arbolith::SinDegrees, 45, 0x3fe6a09e667f3bcc},
      {arbolith::TanDegrees, 0, 0x0000000000000000},
      {arbolith::TanDegrees, 90, 0x7ff0000000000000},
      {arbolith::TanDegrees, 135, 0xbfefffffffffffff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Bits are compared because == takes 0 and -0 as equal, and the sines of 180 and -180 degrees
    // differ only in that sign.
    EXPECT_EQ(BitsOf(c.f(c.degrees)), c.bits) << c.f(c.degrees);
  }
}

}  // namespace
