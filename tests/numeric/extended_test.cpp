// The turtle's 64-bit-significand arithmetic: a table of exact bits for
// readers, run on every implementation this build has, and, where long
// double is the x87 format, Ext64 against the x87 unit on millions of
// seeded operands from the hard classes.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/heading.h"
#include "numeric/ext64.h"
#include "tests/numeric/ext64_compare.h"
#include "tests/numeric/ext64_operands.h"

namespace {

using arbolith::Ext64;
using arbolith_test::BitsOf;
using arbolith_test::DoubleFromBits;
using arbolith_test::FloatFromBits;
using arbolith_test::OperandSource;
using arbolith_test::X87Bits;

// The four functions of one implementation.
struct Implementation {
  // Printed ahead of a row's reason, so that a failure tells which implementation gave the wrong
  // bits.
  const char* name;
  // Both products take the same two doubles and differ in the type the result is stored as. Each
  // has its own expected column, so neither rounding is judged through the other.
  double (*mul_to_double)(double, double);
  float (*mul_to_float)(double, double);
  // Arguments are scale, direction and base, giving scale * dir + base. The order matters for
  // NaNs, because the product meets the base as an operand that is already quiet.
  float (*mul_add_to_float)(float, float, float);
  // Gives field * (factor / 10) with the quotient held at 64 bits; a factor of 21 therefore means
  // 2.1.
  float (*scale_by_tenths)(float, float);
};

// The functions numeric/extended.h hands out in this build, whichever arithmetic is behind them.
// Running them through the tables catches a selection wired to the wrong function.
const Implementation kSelected = {"selected", arbolith::ExtMulToDouble, arbolith::ExtMulToFloat,
                                  arbolith::ExtMulAddToFloat, arbolith::ExtScaleByTenths};
// Named directly, so that Ext64 goes through the tables even in a build that selects the x87 unit.
const Implementation kSoft = {"Ext64", arbolith::soft::MulToDouble, arbolith::soft::MulToFloat,
                              arbolith::soft::MulAddToFloat, arbolith::soft::ScaleByTenths};

#if defined(ARBOLITH_X87_LONG_DOUBLE)
const Implementation kX87 = {"x87", arbolith_test::X87MulToDouble, arbolith_test::X87MulToFloat,
                             arbolith_test::X87MulAddToFloat, arbolith_test::X87ScaleByTenths};
const Implementation kAll[] = {kSelected, kSoft, kX87};
#else
// With no x87 long double there is no unit to run, and the expected columns alone say what is
// right.
const Implementation kAll[] = {kSelected, kSoft};
#endif

// The x87 unit is expected just where long double has its format and ARBOLITH_SOFT_EXTENDED is not
// defined. The tables cannot notice a wrong choice, since they demand the same bits of both
// arithmetics.
TEST(ExtendedSelection, TheBuildPicksTheArithmeticItWasAskedFor) {
#if defined(ARBOLITH_SOFT_EXTENDED) || !defined(ARBOLITH_X87_LONG_DOUBLE)
  EXPECT_FALSE(arbolith::kExtendedIsX87);
#else
  EXPECT_TRUE(arbolith::kExtendedIsX87);
#endif
}

// Quiet NaNs of float and double with payload 1 and 2, and signalling ones.
constexpr std::uint32_t kFq1 = 0x7fc00001, kFq2 = 0x7fc00002, kFs1 = 0x7f800001, kFs2 = 0x7f800002;
// Bit 51 is a double's quiet bit and bit 22 a float's. Quieting sets that bit and keeps the
// payload, so kDs1 becomes kDq1 and kFs1 becomes kFq1.
constexpr std::uint64_t kDq1 = 0x7ff8000000000001, kDs1 = 0x7ff0000000000001,
                        kDs2 = 0x7ff0000000000002;
// Sign and quiet bit set, payload zero: the result of an invalid operation when no operand is a
// NaN. The double with the same meaning is 0xfff8000000000000.
constexpr std::uint32_t kFloatDefaultNaN = 0xffc00000;  // prints -1.#IND00

struct ScaleCase {
  const char* why;
  // Kept as bits, so that a row can state a signalling NaN, a payload or the sign of a zero
  // exactly.
  std::uint32_t field;
  float factor;
  std::uint32_t expected;
};

// The field 0x00000001 is 2^-149, the spacing of float subnormals. Factor 15 makes it 1.5 units,
// halfway between 1 and 2, and the even 2 wins; factor 5 makes it 0.5, and the even 0 wins. In the
// NaN rows the factor is already quiet when it meets the field, while the field may still be
// signalling.
const ScaleCase kScaleCases[] = {
    {"0.9 of the smallest subnormal rounds back to it", 0x00000001, 9, 0x00000001},
    {"half the smallest subnormal is a tie, to even: zero", 0x00000001, 5, 0x00000000},
    {"1.5 of the smallest subnormal is a tie, to even", 0x00000001, 15, 0x00000002},
    {"1.3 * 2.1: a double quotient would give 0x402eb852", 0x3fa66666, 21, 0x402eb851},
    {"0.1 * 0.1: a float quotient would give 0x3c23d70b", 0x3dcccccd, 1, 0x3c23d70a},
    {"the largest float times 1.1 overflows", 0x7f7fffff, 11, 0x7f800000},
    {"a factor 0 keeps the sign of the field", 0xc0400000, 0, 0x80000000},
    {"a factor -0 flips it", 0x40400000, -0.0f, 0x80000000},
    {"infinity times zero is the default NaN", 0x7f800000, 0, kFloatDefaultNaN},
    {"a signalling NaN field comes out quiet", kFs1, 10, kFq1},
    {"a signalling NaN factor is quieted by its load", 0x3f800000, FloatFromBits(kFs1), kFq1},
    {"a quiet NaN beats a signalling one of larger payload", kFs2, FloatFromBits(kFq1), kFq1},
    {"between quiet NaNs the larger payload wins", kFq2, FloatFromBits(kFs1), kFq2},
    {"equal payloads: the positive NaN wins", 0x80000000 | kFq1, FloatFromBits(kFq1), kFq1},
    {"equal payloads, the other way round", kFq1, FloatFromBits(0x80000000 | kFq1), kFq1},
};

struct MulAddCase {
  const char* why;
  // Bit patterns of the three operands. As an example, 0x1c800000 has exponent field 57, and 57 -
  // 127 makes it 2^-70; near 1.5 the last of 64 bits is worth 2^-63, so that base vanishes in the
  // sum.
  std::uint32_t scale, dir, base;
  std::uint32_t expected;
};

// 0x3f800001 * 1.5 is 1.5 + 1.5 * 2^-23, a float midpoint.
const MulAddCase kMulAddCases[] = {
    {"a float midpoint, to even", 0x3f800001, 0x3fc00000, 0x00000000, 0x3fc00002},
    {"2^-70 above it is lost at 64 bits: still a tie", 0x3f800001, 0x3fc00000, 0x1c800000,
     0x3fc00002},
    {"2^-70 below it is lost too: a tie, not down", 0x3f800001, 0x3fc00000, 0x9c800000, 0x3fc00002},
    {"2^-63 below it survives 64 bits: down", 0x3f800001, 0x3fc00000, 0xa0000000, 0x3fc00001},
    {"x - x is +0", 0x3f800000, 0x3f800000, 0xbf800000, 0x00000000},
    {"-0 + -0 is -0", 0x80000000, 0x3f800000, 0x80000000, 0x80000000},
    {"-0 + +0 is +0", 0x80000000, 0x3f800000, 0x00000000, 0x00000000},
    {"inf - inf is the default NaN", 0x7f800000, 0xbf800000, 0x7f800000, kFloatDefaultNaN},
    {"a subnormal length is exact in the product", 0x00000001, 0x3f000000, 0x00000001, 0x00000002},
    {"a quiet NaN product beats a signalling base", kFq1, 0x3f800000, kFs2, kFq1},
    {"a signalling base alone comes out quiet", 0x3f800000, 0x3f800000, kFs2, kFq2},
    {"the larger of two quiet payloads", kFq1, kFq2, kFq1, kFq2},
};

// One pair of operands with both stored results, so that a row can show a value that fits a double
// but underflows or loses payload in a float.
struct MulCase {
  const char* why;
  std::uint64_t a, b;
  std::uint64_t to_double;
  std::uint32_t to_float;
};

// A float keeps the upper 22 of a double's 51 payload bits, a shift right by 29: 0xffffffff leaves
// 7, and payload 1 leaves 0. In the subnormal row 1.5 * 2^-128 is 1.5 * 2^21 units of 2^-149,
// which is 0x00300000.
const MulCase kMulCases[] = {
    {"30 degrees in radians", 0x403e000000000000, BitsOf(arbolith::kDegree), 0x3fe0c15237db38a0,
     0x3f060a92},
    {"a tie below the smallest normal double, to even", 0x0010000000000001, 0x3fe0000000000000,
     0x0008000000000000, 0x00000000},
    {"1.5 * 2^-128 is a float subnormal", 0x3800000000000000, 0x3fe8000000000000,
     0x37f8000000000000, 0x00300000},
    {"half the smallest float subnormal: to even, zero", 0x3fe0000000000000, 0x36a0000000000000,
     0x3690000000000000, 0x00000000},
    {"1e300 squared overflows double", 0x7e37e43c8800759c, 0x7e37e43c8800759c, 0x7ff0000000000000,
     0x7f800000},
    {"zero times infinity", 0x8000000000000000, 0x7ff0000000000000, 0xfff8000000000000,
     kFloatDefaultNaN},
    {"the loaded NaN, quieted, beats the signalling operand; a float has no room for payload 1",
     kDs1, kDs2, kDq1, 0x7fc00000},
    {"the payload is cut to a float's 22 bits", 0x7ff80000ffffffff, 0x3ff0000000000000,
     0x7ff80000ffffffff, 0x7fc00007},
};

TEST(ExtendedTable, ScaleByTenths) {
  for (const Implementation& impl : kAll) {
    for (const ScaleCase& c : kScaleCases) {
      // Compared as integers, because a NaN never equals itself as a float and -0 equals +0.
      EXPECT_EQ(BitsOf(impl.scale_by_tenths(FloatFromBits(c.field), c.factor)), c.expected)
          << impl.name << ": " << c.why;
    }
  }
}

TEST(ExtendedTable, MulAddToFloat) {
  for (const Implementation& impl : kAll) {
    for (const MulAddCase& c : kMulAddCases) {
      // The operands must arrive with their signalling bits intact. Were kFs2 quieted on the way,
      // its larger payload would beat kFq1 and the row expecting kFq1 would fail.
      EXPECT_EQ(BitsOf(impl.mul_add_to_float(FloatFromBits(c.scale), FloatFromBits(c.dir),
                                             FloatFromBits(c.base))),
                c.expected)
          << impl.name << ": " << c.why;
    }
  }
}

TEST(ExtendedTable, MulToDoubleAndToFloat) {
  for (const Implementation& impl : kAll) {
    for (const MulCase& c : kMulCases) {
      const double a = DoubleFromBits(c.a);
      const double b = DoubleFromBits(c.b);
      EXPECT_EQ(BitsOf(impl.mul_to_double(a, b)), c.to_double) << impl.name << ": " << c.why;
      EXPECT_EQ(BitsOf(impl.mul_to_float(a, b)), c.to_float) << impl.name << ": " << c.why;
    }
  }
}

// The x87 register layout in and out, for the operations on Ext64 alone.
struct X87Case {
  const char* why;
  // Sign and 15-bit exponent, biased by 0x3fff, then a 64-bit significand whose top bit is the
  // integer bit: {0x3fff, 0x8000000000000000} is 1.
  X87Bits in;
  std::uint32_t to_float;
  std::uint64_t to_double;
};

// A float keeps significand bits 63 to 40, so bit 39 is its half; a normal double keeps bits 63 to
// 11, so bit 10 is its half. Thus 0x8000008000000000 is a tie for a float, yet exact as a double.
const X87Case kX87Cases[] = {
    {"one", {0x3fff, 0x8000000000000000}, 0x3f800000, 0x3ff0000000000000},
    {"a float midpoint to even, down",
     {0x3fff, 0x8000008000000000},
     0x3f800000,
     0x3ff0000010000000},
    {"a float midpoint to even, up", {0x3fff, 0x8000018000000000}, 0x3f800002, 0x3ff0000030000000},
    {"one unit above a double midpoint",
     {0xbfff, 0x8000000000000401},
     0xbf800000,
     0xbff0000000000001},
    {"every bit set carries into the next binade",
     {0x3fff, 0xffffffffffffffff},
     0x40000000,
     0x4000000000000000},
    {"the largest float's carry is infinity",
     {0x407e, 0xffffff8000000000},
     0x7f800000,
     0x47effffff0000000},
    {"just below half the smallest float subnormal: zero; a double rounds it up to the half",
     {0x3f68, 0xffffffffffffffff},
     0x00000000,
     0x3690000000000000},
    {"the smallest float subnormal's carry into the normal range",
     {0x3f80, 0xffffff0000000000},
     0x00800000,
     0x380fffffe0000000},
    {"a denormal x87 value far below both",
     {0x8000, 0x0000000000000001},
     0x80000000,
     0x8000000000000000},
    {"a signalling NaN stored comes out quiet, payload cut",
     {0x7fff, 0xa000000000000fff},
     0x7fe00000,
     0x7ffc000000000001},
};

TEST(ExtendedTable, X87ValuesToFloatAndDouble) {
  for (const X87Case& c : kX87Cases) {
    // Built straight from bits, so no arithmetic comes before the two roundings under test.
    const Ext64 x = Ext64::FromX87Bits(c.in.sign_exponent, c.in.significand);
    EXPECT_EQ(BitsOf(x.ToFloat()), c.to_float) << c.why;
    EXPECT_EQ(BitsOf(x.ToDouble()), c.to_double) << c.why;
#if defined(ARBOLITH_X87_LONG_DOUBLE)
    // The same bits go through the unit itself, which holds the expected columns to the hardware
    // as well.
    const long double native = arbolith_test::LongFromBits(c.in);
    EXPECT_EQ(BitsOf(arbolith_test::X87ToFloat(native)), c.to_float) << "x87: " << c.why;
    EXPECT_EQ(BitsOf(arbolith_test::X87ToDouble(native)), c.to_double) << "x87: " << c.why;
#endif
  }
}

TEST(ExtendedTable, DivisionByTenRoundsOnceAt64Bits) {
  // 1/10 = 0xcccc...cccc.cc.. * 2^-67: the 65th bit and those below are
  // 0b1100..., above the half: up to ...cccd.
  const Ext64 tenth = Ext64::FromFloat(1.0f).DividedByTen();
  // 1/10 is 1.6 * 2^-4, and 0x3fff - 4 is 0x3ffb.
  EXPECT_EQ(tenth.X87SignExponent(), 0x3ffb);
  EXPECT_EQ(tenth.X87Significand(), 0xcccccccccccccccdu);
  // 3/10 = 0x9999...9999.99..: 0.6 of a unit, up too.
  const Ext64 three_tenths = Ext64::FromFloat(3.0f).DividedByTen();
  EXPECT_EQ(three_tenths.X87SignExponent(), 0x3ffd);
  EXPECT_EQ(three_tenths.X87Significand(), 0x999999999999999au);
  // 7/10 = 0xb333...3333.33..: 0.2 of a unit, down.
  const Ext64 seven_tenths = Ext64::FromFloat(7.0f).DividedByTen();
  // The row that must not be rounded up: a division that rounded every remainder up would end in
  // 4.
  EXPECT_EQ(seven_tenths.X87SignExponent(), 0x3ffe);
  EXPECT_EQ(seven_tenths.X87Significand(), 0xb333333333333333u);
  // 5/10 is exact.
  EXPECT_EQ(Ext64::FromFloat(-5.0f).DividedByTen().X87SignExponent(), 0xbffe);
  // The sign sits beside the exponent, so the significand of -0.5 is that of 0.5, the integer bit
  // alone.
  EXPECT_EQ(Ext64::FromFloat(-5.0f).DividedByTen().X87Significand(), 0x8000000000000000u);
}

#if defined(ARBOLITH_X87_LONG_DOUBLE)

}  // namespace

namespace arbolith_test {
// Has to be in the namespace of Comparison, where gtest finds it by argument-dependent lookup;
// hence the break in the unnamed namespace.
void PrintTo(const Comparison& c, std::ostream* os) { *os << c.name; }
}  // namespace arbolith_test

namespace {

// Ext64 against the x87 unit: a million operands per operation, from
// fixed seeds, showing the first few mismatches of each.
class ExtendedVsX87 : public ::testing::TestWithParam<arbolith_test::Comparison> {};

TEST_P(ExtendedVsX87, BitForBitOnAMillionOperands) {
  int shown = 0;
  // Mismatches reported after the fifth are dropped to keep the log short, but the value run
  // returns must still be 0.
  const arbolith_test::Report report = [&](const std::string& what) {
    if (++shown <= 5) ADD_FAILURE() << what;
  };
  std::uint64_t seed = 0xcbf29ce484222325u;  // one fixed seed per operation, from its name
  for (const char* c = GetParam().name; *c != 0; ++c) {
    // Wraps modulo 2^64. The cast keeps a negative char from being sign-extended, which would make
    // the seed depend on the platform. Renaming an operation changes its operands; adding another
    // does not.
    seed = (seed ^ static_cast<unsigned char>(*c)) * 0x100000001b3u;
  }
  EXPECT_EQ(GetParam().run(seed, 1000000, report), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ExtendedVsX87,
                         ::testing::ValuesIn(arbolith_test::kComparisons),
                         [](const ::testing::TestParamInfo<arbolith_test::Comparison>& param) {
                           // Becomes part of the test's name, so names in kComparisons must be
                           // unique and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

#endif  // ARBOLITH_X87_LONG_DOUBLE

}  // namespace
