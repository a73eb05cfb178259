// The double nearest a decimal number (ties to even), found with integers
// alone: the reading of an L-system file gives the same values on every
// machine, whatever its C library's strtod does.
#ifndef ARBOLITH_NUMERIC_DECIMAL_DOUBLE_H
#define ARBOLITH_NUMERIC_DECIMAL_DOUBLE_H

#include <cstddef>

namespace arbolith {

// The most significant digits a decimal may have once its leading and
// trailing zeros are set aside.
constexpr std::size_t kMostDecimalDigits = 100;

// The double nearest digits * 10^exponent, digits being count decimal
// characters ('0' to '9'). False when it rounds beyond the largest double.
// Precondition: count <= kMostDecimalDigits.
bool DoubleOfDecimal(const char* digits, std::size_t count, int exponent, double* out);

}  // namespace arbolith

#endif
