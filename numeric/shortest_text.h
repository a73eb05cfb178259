// The text of a double that the L-system's echo prints: the fewest
// significant digits that read back to the same double, and of those the
// nearest to it, laid out as ECMAScript's Number.prototype.toString lays
// them out ("0.5", "100", "1e+21", "1.5e-7", "NaN", "-Infinity"), except
// that negative zero is "-0". Found with integers alone, so every machine
// prints the same characters.
#ifndef ARBOLITH_NUMERIC_SHORTEST_TEXT_H
#define ARBOLITH_NUMERIC_SHORTEST_TEXT_H

#include <cstddef>

namespace arbolith {

// Room for the longest text, "-1.2345678901234567e-308" and
// "-0.0000012345678901234567" among them, and a terminating zero.
constexpr std::size_t kShortestRoom = 32;

// Writes the text of x at out (kShortestRoom characters, zero-terminated)
// and returns its length.
std::size_t PutShortest(double x, char* out);

}  // namespace arbolith

#endif
