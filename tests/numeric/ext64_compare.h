// Ext64 against the x87 unit, bit for bit (NaN signs and payloads
// included), one function per operation: each draws n operands from a
// seeded OperandSource and returns the number of mismatches, handing each
// one's description to `report`. Only where long double is the x87 format.
// Shared by the unit test and tools/extended_compare.
#ifndef ARBOLITH_TESTS_NUMERIC_EXT64_COMPARE_H
#define ARBOLITH_TESTS_NUMERIC_EXT64_COMPARE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "model/heading.h"
#include "numeric/ext64.h"
#include "numeric/extended.h"
#include "tests/numeric/ext64_operands.h"

#if defined(ARBOLITH_X87_LONG_DOUBLE)

namespace arbolith_test {

using Report = std::function<void(const std::string&)>;

// An x87 long double is stored with its significand in the first eight bytes and the sign and
// exponent in the next two. The bytes after those are padding with no fixed content, so they are
// left out of the result. Copying bytes keeps NaN payloads as they are.
inline X87Bits BitsOfLong(long double x) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &x, sizeof raw);
  X87Bits b;
  std::memcpy(&b.significand, raw, 8);
  std::memcpy(&b.sign_exponent, raw + 8, 2);
  return b;
}

// The inverse of BitsOfLong. The buffer is zeroed first so that the padding bytes have a defined
// value when the whole object is copied out.
inline long double LongFromBits(X87Bits b) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &b.significand, 8);
  std::memcpy(raw + 8, &b.sign_exponent, 2);
  long double x;
  std::memcpy(&x, raw, sizeof x);
  return x;
}

// X87Bits takes the sign and exponent first and the significand second, the same order in which
// FromX87Bits takes its arguments.
inline X87Bits BitsOfExt(const arbolith::Ext64& x) {
  return {x.X87SignExponent(), x.X87Significand()};
}
inline arbolith::Ext64 ExtOf(X87Bits b) {
  return arbolith::Ext64::FromX87Bits(b.sign_exponent, b.significand);
}

// Compares encodings, not values: a NaN equals a NaN with the same sign and payload, and +0
// differs from -0. Comparing the long doubles themselves would get both of these the other way
// round.
inline bool operator==(X87Bits a, X87Bits b) {
  return a.sign_exponent == b.sign_exponent && a.significand == b.significand;
}

// Sign and exponent, a colon, then the significand: 1.0 gives 3fff:8000000000000000. The 21
// characters and the terminator fit the buffer.
inline std::string Hex(X87Bits b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  return text;
}
// The overloads are told apart by width, so a float's bits print as 8 digits (1.0f is 3f800000)
// and a double's as 16.
inline std::string Hex(std::uint32_t u) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", u);
  return text;
}
inline std::string Hex(std::uint64_t u) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(u));
  return text;
}

// The x87 side, out of line: each of the four functions compiles as it
// does on its own (first operand loaded, the others memory operands), and
// the register operations take their operands as they are, signalling
// NaNs included (an 80-bit load does not quiet them).
__attribute__((noinline)) inline double X87MulToDouble(double a, double b) {
  return arbolith::x87::MulToDouble(a, b);
}
__attribute__((noinline)) inline float X87MulToFloat(double a, double b) {
  return arbolith::x87::MulToFloat(a, b);
}
__attribute__((noinline)) inline float X87MulAddToFloat(float s, float d, float b) {
  return arbolith::x87::MulAddToFloat(s, d, b);
}
__attribute__((noinline)) inline float X87ScaleByTenths(float f, float m) {
  return arbolith::x87::ScaleByTenths(f, m);
}
// Widening is exact, so only NaNs can change here: the x87 load of a float or double makes a
// signalling NaN quiet. The Ext64 side therefore goes through Loaded() before it is compared.
__attribute__((noinline)) inline long double X87FromFloat(float f) { return f; }
__attribute__((noinline)) inline long double X87FromDouble(double d) { return d; }
__attribute__((noinline)) inline long double X87Mul(long double a, long double b) { return a * b; }
__attribute__((noinline)) inline long double X87Add(long double a, long double b) { return a + b; }
// Ten is exact in this format, so the quotient is rounded just once, to 64 bits.
__attribute__((noinline)) inline long double X87Tenth(long double a) { return a / 10; }
__attribute__((noinline)) inline float X87ToFloat(long double a) { return static_cast<float>(a); }
__attribute__((noinline)) inline double X87ToDouble(long double a) {
  return static_cast<double>(a);
}

// Counts mismatches; the description is formed only for one.
class Tally {
 public:
  // Keeps a reference, so the report must outlive the tally; in the comparisons below it is the
  // caller's argument and does.
  explicit Tally(const Report& report) : report_(report) {}
  // Both results must have the same type. Floats and doubles are passed as their bits, because ==
  // on the values would call equal NaNs different and miss a wrong sign on a zero.
  template <typename T, typename Describe>
  void Check(const T& got, const T& want, const Describe& describe) {
    // Matching results leave before describe is called, so long runs build no strings for them.
    if (got == want) return;
    ++count_;
    // The report must hold a callable: an empty std::function throws when called.
    report_(describe());
  }
  std::uint64_t Count() const { return count_; }

 private:
  const Report& report_;
  std::uint64_t count_ = 0;
};

// Loads from float and from double.
inline std::uint64_t CompareConversionsIn(std::uint64_t seed, std::uint64_t n,
                                          const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    // Operands are drawn in statements of their own, not inside the call below, since C++ does not
    // fix the order in which arguments are evaluated. A seed thus gives the same pairs on every
    // compiler.
    const float f = source.Float();
    const double d = source.Double();
    tally.Check(BitsOfExt(arbolith::Ext64::FromFloat(f).Loaded()), BitsOfLong(X87FromFloat(f)),
                [&] { return "load float " + Hex(BitsOf(f)); });
    tally.Check(BitsOfExt(arbolith::Ext64::FromDouble(d).Loaded()), BitsOfLong(X87FromDouble(d)),
                [&] { return "load double " + Hex(BitsOf(d)); });
  }
  return tally.Count();
}

// An operand of a register operation: any class, or a float's or a
// double's value as it reaches an operation without a load.
inline X87Bits BinaryOperand(OperandSource& source) {
  // One third each. Widen works out the register's bits with integer arithmetic, so no x87 load
  // comes between the drawn value and the operation.
  switch (source.Below(3)) {
    case 0:
      return OperandSource::Widen(source.Float());
    case 1:
      return OperandSource::Widen(source.Double());
    default:
      return source.Ext();
  }
}

// Multiplies register values, with the exact product rounded once to 64 bits. About a third of the
// pairs are doubles built so that their product, up to 106 bits long, lies on or next to a
// rounding boundary, which random operands would seldom reach.
inline std::uint64_t CompareProducts(std::uint64_t seed, std::uint64_t n, const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    X87Bits a;
    X87Bits b;
    if (source.Below(3) == 0) {
      double da;
      double db;
      source.DoublesNearRounding(&da, &db);
      a = OperandSource::Widen(da);
      b = OperandSource::Widen(db);
    } else {
      a = BinaryOperand(source);
      b = BinaryOperand(source);
    }
    tally.Check(BitsOfExt(ExtOf(a) * ExtOf(b)),
                BitsOfLong(X87Mul(LongFromBits(a), LongFromBits(b))),
                [&] { return Hex(a) + " * " + Hex(b); });
  }
  return tally.Count();
}

// Adds register values. Independent operands mostly differ too much in exponent to interact, so
// about half of the finite, nonzero draws of a get a b placed relative to a.
inline std::uint64_t CompareSums(std::uint64_t seed, std::uint64_t n, const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    X87Bits a = BinaryOperand(source);
    X87Bits b = BinaryOperand(source);
    // Masks off the sign. Fields 0 and 0x7fff are excluded below because zeros, infinities and
    // NaNs have no last place to align b with.
    const int field = a.sign_exponent & 0x7fff;
    if (source.Coin() && field != 0 && field != 0x7fff) {
      // b at every alignment below a, for cancellation and carries, and
      // the half of a's last place (a power of two 64 places down) or one
      // unit of b's either side of it.
      const int gap = static_cast<int>(source.Below(140));
      // The gap runs from 0 to 139, past the point where b falls wholly below a's last place. The
      // floor of 1 keeps b's field off 0, which belongs to zeros and subnormals.
      const int b_field = field - gap < 1 ? 1 : field - gap;
      // The integer bit is forced because b may have been drawn as a zero, and a normal exponent
      // without that bit is not a valid x87 number.
      std::uint64_t s = b.significand | (std::uint64_t{1} << 63);
      switch (source.Below(5)) {
        case 0:
          // A bare power of two. At a gap of 64 it is exactly half of a's last place, so the sum
          // is a tie.
          s = std::uint64_t{1} << 63;
          break;
        case 1:
          // One unit more than the power of two, so at a gap of 64 the sum lies just above the
          // tie.
          s = (std::uint64_t{1} << 63) + 1;
          break;
        case 2:
          // All ones: at a gap of 65 this is just under half of a's last place, the near side of
          // the tie.
          s = ~std::uint64_t{0};
          break;
        case 3:
          // a's significand less one, the same, or plus one. With a gap of 0 and opposite signs
          // nearly everything cancels, leaving zero or a single unit.
          s = a.significand + source.Below(3) - 1;
          // Subtracting one from 2^63 clears the top bit and adding one to all ones wraps to 0;
          // both cases fall back to a's own significand.
          if ((s >> 63) == 0) s = a.significand;
          break;
        default:
          break;
      }
      // The sign is drawn afresh, so placed pairs are as often subtracted as added.
      b = {static_cast<std::uint16_t>((source.Coin() ? 0x8000 : 0) | b_field), s};
    }
    // Lets the larger operand come second as well, since b was placed at or below a.
    if (source.Coin()) std::swap(a, b);
    tally.Check(BitsOfExt(ExtOf(a) + ExtOf(b)),
                BitsOfLong(X87Add(LongFromBits(a), LongFromBits(b))),
                [&] { return Hex(a) + " + " + Hex(b); });
  }
  return tally.Count();
}

inline std::uint64_t CompareQuotientsByTen(std::uint64_t seed, std::uint64_t n,
                                           const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    X87Bits a = BinaryOperand(source);
    // A quarter of the operands are replaced by factors such as the turtle's modifiers take, among
    // them multiples of five whose quotient by ten is exact.
    if (source.Below(4) == 0) a = OperandSource::Widen(source.Factor());
    tally.Check(BitsOfExt(ExtOf(a).DividedByTen()), BitsOfLong(X87Tenth(LongFromBits(a))),
                [&] { return Hex(a) + " / 10"; });
  }
  return tally.Count();
}

inline std::uint64_t CompareConversionsOut(std::uint64_t seed, std::uint64_t n,
                                           const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    X87Bits a;
    // A quarter of the operands sit near a float rounding (23 fraction bits, bias 127), a quarter
    // near a double one (52 and 1023), and the rest are of any class, many of them beyond the
    // range of both formats.
    switch (source.Below(4)) {
      case 0:
        a = source.ExtNearRounding(23, 127);
        break;
      case 1:
        a = source.ExtNearRounding(52, 1023);
        break;
      default:
        a = source.Ext();
        break;
    }
    const arbolith::Ext64 x = ExtOf(a);
    // Each operand goes through both conversions, whichever of them it was drawn for.
    tally.Check(BitsOf(x.ToFloat()), BitsOf(X87ToFloat(LongFromBits(a))),
                [&] { return Hex(a) + " to float"; });
    tally.Check(BitsOf(x.ToDouble()), BitsOf(X87ToDouble(LongFromBits(a))),
                [&] { return Hex(a) + " to double"; });
  }
  return tally.Count();
}

inline std::uint64_t CompareMulToDoubleAndToFloat(std::uint64_t seed, std::uint64_t n,
                                                  const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    double a;
    double b;
    switch (source.Below(4)) {
      case 0:
        source.DoublesNearRounding(&a, &b);
        break;
      case 1:  // an angle in degrees times the degree factor
        a = source.Float();
        b = arbolith::kDegree;
        break;
      default:
        // Each operand is a double or a widened float. Two floats have at most 48 product bits,
        // which fit in 64, so those products reach the final rounding exact.
        a = source.Coin() ? source.Double() : source.Float();
        b = source.Coin() ? source.Double() : source.Float();
        break;
    }
    const auto describe = [&] { return Hex(BitsOf(a)) + " * " + Hex(BitsOf(b)); };
    tally.Check(BitsOf(arbolith::soft::MulToDouble(a, b)), BitsOf(X87MulToDouble(a, b)), describe);
    tally.Check(BitsOf(arbolith::soft::MulToFloat(a, b)), BitsOf(X87MulToFloat(a, b)), describe);
  }
  return tally.Count();
}

// Checks scale * dir + base, the form of a coordinate's step in a draw, where the roundings of
// product, sum and result follow one another.
inline std::uint64_t CompareMulAddToFloat(std::uint64_t seed, std::uint64_t n,
                                          const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    float scale;
    float dir;
    float base;
    if (source.Below(3) == 0) {
      // The 25-bit product lies halfway between two floats of 24 bits. A tiny base then decides
      // which way the result goes, unless rounding the sum to 64 bits drops it and leaves the tie.
      source.FloatsAtMidpoint(&scale, &dir);
      base = source.BaseNear(scale, dir);
    } else {
      scale = source.Float();
      dir = source.Float();
      base = source.Coin() ? source.Float() : source.BaseNear(scale, dir);
    }
    tally.Check(BitsOf(arbolith::soft::MulAddToFloat(scale, dir, base)),
                BitsOf(X87MulAddToFloat(scale, dir, base)), [&] {
                  return Hex(BitsOf(scale)) + " * " + Hex(BitsOf(dir)) + " + " + Hex(BitsOf(base));
                });
  }
  return tally.Count();
}

// Runs the whole modifier chain, whose division, product and conversion to float are also compared
// one at a time above. A mismatch here alone would point to how the steps are joined.
inline std::uint64_t CompareScaleByTenths(std::uint64_t seed, std::uint64_t n,
                                          const Report& report) {
  OperandSource source(seed);
  Tally tally(report);
  for (std::uint64_t i = 0; i < n; ++i) {
    const float field = source.Float();
    const float factor = source.Factor();
    tally.Check(BitsOf(arbolith::soft::ScaleByTenths(field, factor)),
                BitsOf(X87ScaleByTenths(field, factor)),
                [&] { return Hex(BitsOf(field)) + " * " + Hex(BitsOf(factor)) + " / 10"; });
  }
  return tally.Count();
}

// The functions share one signature so that a caller can walk the table and use the name to label
// what failed.
struct Comparison {
  const char* name;
  std::uint64_t (*run)(std::uint64_t seed, std::uint64_t n, const Report& report);
};

// A new comparison has to be added here to be reached through the table. Being inline, the table
// is a single object however many sources include the header.
inline const Comparison kComparisons[] = {
    {"ConversionsIn", CompareConversionsIn},
    {"Products", CompareProducts},
    {"Sums", CompareSums},
    {"QuotientsByTen", CompareQuotientsByTen},
    {"ConversionsOut", CompareConversionsOut},
    {"MulToDoubleAndToFloat", CompareMulToDoubleAndToFloat},
    {"MulAddToFloat", CompareMulAddToFloat},
    {"ScaleByTenths", CompareScaleByTenths},
};

}  // namespace arbolith_test

#endif  // ARBOLITH_X87_LONG_DOUBLE

#endif
