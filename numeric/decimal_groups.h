// Large integers as decimal text: held as groups of nine digits (base
// 10^9, so that a group fits 32 bits and a group times a small factor, or
// a remainder shifted by 32 bits, fits 64), and written out here, once for
// every conversion of the program.
#ifndef ARBOLITH_NUMERIC_DECIMAL_GROUPS_H
#define ARBOLITH_NUMERIC_DECIMAL_GROUPS_H

#include <cstddef>
#include <cstdint>

namespace arbolith {

constexpr std::uint32_t kGroupBase = 1000000000;  // 10^9: one group's nine digits

// Writes the number whose groups are groups[0 .. count), least significant
// first: the top group without leading zeros, every lower one as nine
// digits. Returns the end. The caller guarantees count >= 1, every group
// below kGroupBase, and room for 9 * count characters at out.
inline char* PutDecimalGroups(char* out, const std::uint32_t* groups, std::size_t count) {
  char top[9];
  int n = 0;
  for (std::uint32_t v = groups[count - 1]; n == 0 || v > 0; v /= 10) {
    top[n++] = static_cast<char>('0' + v % 10);
  }
  while (n > 0) *out++ = top[--n];
  for (std::size_t i = count - 1; i-- > 0;) {
    std::uint32_t v = groups[i];
    for (int d = 8; d >= 0; --d) {
      out[d] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out += 9;
  }
  return out;
}

}  // namespace arbolith

#endif
