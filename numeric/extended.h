// The one place where turtle arithmetic is carried out with a 64-bit
// significand. Every intermediate result of the turtle is formed here and
// rounded to float or double only at the points the callers name; doing the
// same sums in float or double changes printed digits in the scene file.
//
// Two implementations give the same bits. Ext64 (numeric/ext64.h) is the
// program's own and runs anywhere. Where long double is the x87 extended
// format on x86_64 (a 64-bit long double significand) the x87 unit is used
// directly, unless ARBOLITH_SOFT_EXTENDED is defined (the CMake option of
// that name); everywhere else (aarch64's 113-bit long double, a long double
// that is a double as on MSVC or with -mlong-double-64, and 32-bit x86)
// Ext64 is chosen.
//
// Ext64's NaN rules copy what the x87 does with these functions as they
// compile on x86_64: the first operand of each product is loaded onto the
// x87 stack (quieting a signalling NaN), the other operands are memory
// operands. 32-bit x86, whose calling convention passes and returns these
// values differently, compiles them otherwise: there a signalling NaN
// operand came out with another payload than on every other build, so it
// takes Ext64 too.
#ifndef ARBOLITH_NUMERIC_EXTENDED_H
#define ARBOLITH_NUMERIC_EXTENDED_H

#include <cfloat>

#include "numeric/ext64.h"

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define ARBOLITH_X87_LONG_DOUBLE 1
#endif

namespace arbolith {

#if defined(ARBOLITH_X87_LONG_DOUBLE)
// The x87 unit: long double is its 80-bit format, rounding to nearest even
// at 64 bits under the default control word.
namespace x87 {

inline double MulToDouble(double a, double b) {
  return static_cast<double>(static_cast<long double>(a) * static_cast<long double>(b));
}

inline float MulToFloat(double a, double b) {
  return static_cast<float>(static_cast<long double>(a) * static_cast<long double>(b));
}

inline float MulAddToFloat(float scale, float dir, float base) {
  const long double product = static_cast<long double>(scale) * static_cast<long double>(dir);
  return static_cast<float>(product + static_cast<long double>(base));
}

inline float ScaleByTenths(float field, float factor) {
  const long double q = static_cast<long double>(factor) / static_cast<long double>(10);
  return static_cast<float>(static_cast<long double>(field) * q);
}

}  // namespace x87
#endif

// The same four on Ext64.
namespace soft {

inline double MulToDouble(double a, double b) {
  return (Ext64::FromDouble(a).Loaded() * Ext64::FromDouble(b)).ToDouble();
}

inline float MulToFloat(double a, double b) {
  return (Ext64::FromDouble(a).Loaded() * Ext64::FromDouble(b)).ToFloat();
}

inline float MulAddToFloat(float scale, float dir, float base) {
  const Ext64 product = Ext64::FromFloat(scale).Loaded() * Ext64::FromFloat(dir);
  return (product + Ext64::FromFloat(base)).ToFloat();
}

inline float ScaleByTenths(float field, float factor) {
  const Ext64 q = Ext64::FromFloat(factor).Loaded().DividedByTen();
  return (q * Ext64::FromFloat(field)).ToFloat();
}

}  // namespace soft

#if defined(ARBOLITH_X87_LONG_DOUBLE) && !defined(ARBOLITH_SOFT_EXTENDED)
namespace ext_impl = x87;
inline constexpr bool kExtendedIsX87 = true;
#else
namespace ext_impl = soft;
inline constexpr bool kExtendedIsX87 = false;
#endif

// a * b rounded once to 64 bits, then to double (the argument of sin/cos).
// A float argument widens to double exactly, so one signature serves both.
inline double ExtMulToDouble(double a, double b) { return ext_impl::MulToDouble(a, b); }

// a * b rounded once to 64 bits, then to float.
inline float ExtMulToFloat(double a, double b) { return ext_impl::MulToFloat(a, b); }

// scale * dir + base: the product of two floats is exact in 64 bits, so the
// only roundings are the sum (to 64 bits) and the store (to float).
inline float ExtMulAddToFloat(float scale, float dir, float base) {
  return ext_impl::MulAddToFloat(scale, dir, base);
}

// field * (factor / 10): the quotient stays at 64 bits and is never rounded
// to float, which decides the digits at float midpoints (2 * 2.6 * 2.1).
inline float ExtScaleByTenths(float field, float factor) {
  return ext_impl::ScaleByTenths(field, factor);
}

}  // namespace arbolith

#endif
