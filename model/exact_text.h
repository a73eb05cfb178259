// The exact decimal value of a finite float, as a JSON number: every digit,
// no exponent, so that any reader parses it back to the very float (a
// glTF file's bounds must equal its positions' extremes).
#ifndef ARBOLITH_MODEL_EXACT_TEXT_H
#define ARBOLITH_MODEL_EXACT_TEXT_H

#include <cstddef>

namespace arbolith {

// Longest text: "-0." and the 149 decimals of the smallest floats.
constexpr std::size_t kMaxExactText = 152;

// Writes the text of v at out and returns the end; no terminator. v is
// finite; the caller guarantees kMaxExactText bytes at out. An integer has
// no point ("-0" for negative zero); otherwise the decimals end at the last
// nonzero one ("0.5", "-123.0078125").
char* WriteExactText(char* out, float v);

}  // namespace arbolith

#endif
