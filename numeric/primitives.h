// A float's bits, where a value must be compared or hashed by its bits:
// -0 and 0 differ there, and a NaN equals itself.
#ifndef ARBOLITH_NUMERIC_PRIMITIVES_H
#define ARBOLITH_NUMERIC_PRIMITIVES_H

#include <cstdint>
#include <cstring>

namespace arbolith {

inline std::uint32_t BitsOf(float f) {
  static_assert(sizeof(std::uint32_t) == sizeof(float), "a 32-bit float");
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

}  // namespace arbolith

#endif
