// The fixed six-decimal text in which the scene file writes every value.
#ifndef ARBOLITH_MODEL_NUMBER_TEXT_H
#define ARBOLITH_MODEL_NUMBER_TEXT_H

#include <cstddef>

namespace arbolith {

// Longest text: "-" + 39 integer digits of FLT_MAX + "." + 6 decimals.
constexpr std::size_t kMaxNumberText = 47;

// Writes the text of v at out and returns the end; no terminator.
// The caller guarantees kMaxNumberText bytes of room at out.
//
// The digits are the exact value of v rounded to six decimals, ties away
// from zero; a negative value keeps its "-" even when it rounds to zero,
// while negative zero prints "0.000000". Infinities and NaNs print as
// "1.#INF00", "-1.#INF00", "1.#QNAN0", "-1.#QNAN0" and "-1.#IND00".
char* WriteNumberText(char* out, float v);

}  // namespace arbolith

#endif
