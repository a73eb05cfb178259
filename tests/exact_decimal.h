// A slow, plainly correct six-decimal text for the tests: it forms the
// float's exact decimal expansion digit by digit and rounds that, half away
// from zero. No shortcut is shared with the program's own conversion.
#ifndef ARBOLITH_TESTS_EXACT_DECIMAL_H
#define ARBOLITH_TESTS_EXACT_DECIMAL_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/primitives.h"

namespace arbolith_test {

inline std::string ExactSixDecimals(float v) {
  const std::uint32_t bits = arbolith::BitsOf(v);
  const bool negative = (bits >> 31) != 0;
  if (std::isinf(v)) return negative ? "-1.#INF00" : "1.#INF00";
  if (std::isnan(v)) {
    if (negative && (bits & 0x7fffffu) == 0x400000u) return "-1.#IND00";
    return negative ? "-1.#QNAN0" : "1.#QNAN0";
  }
  if (v == 0) return "0.000000";

  // |v| = m * 2^e with an integer m.
  int e = 0;
  const float mant = std::frexp(std::fabs(v), &e);  // |v| = mant * 2^e, mant in [0.5, 1)
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(static_cast<double>(mant), 24));
  e -= 24;

  // Decimal digits of m, most significant first, with `point` digits
  // before the decimal point.
  std::vector<int> digits;
  for (const char c : std::to_string(m)) digits.push_back(c - '0');
  std::size_t point = digits.size();
  for (; e > 0; --e) {  // times two
    int carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
      const int d = digits[i] * 2 + carry;
      digits[i] = d % 10;
      carry = d / 10;
    }
    if (carry != 0) {
      digits.insert(digits.begin(), carry);
      ++point;
    }
  }
  for (; e < 0; ++e) {  // divided by two: exact, one more digit each time
    digits.push_back(0);
    int rem = 0;
    for (int& d : digits) {
      const int cur = rem * 10 + d;
      d = cur / 2;
      rem = cur % 2;
    }
  }
  while (digits.size() < point + 7) digits.push_back(0);
  // Keep six decimals; round half away from zero on the rest.
  bool round_up = digits[point + 6] >= 5;
  digits.resize(point + 6);
  if (round_up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == 9) digits[--i] = 0;
    if (i == 0) {
      digits.insert(digits.begin(), 1);
      ++point;
    } else {
      ++digits[i - 1];
    }
  }
  std::string text = negative ? "-" : "";
  std::size_t first = 0;
  while (first + 1 < point && digits[first] == 0) ++first;
  if (point == 0) text += '0';
  for (std::size_t i = first; i < digits.size(); ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + digits[i]);
  }
  return text;
}

}  // namespace arbolith_test

#endif
