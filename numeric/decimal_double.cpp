#include "numeric/decimal_double.h"

#include <cstdint>

#include "numeric/big_natural.h"
#include "numeric/primitives.h"

namespace arbolith {

bool DoubleOfDecimal(const char* digits, std::size_t count, int exponent, double* out) {
  // Leading and trailing zeros carry no digit.
  while (count > 0 && digits[0] == '0') ++digits, --count;
  while (count > 0 && digits[count - 1] == '0') --count, ++exponent;
  if (count == 0) {
    *out = 0;
    return true;
  }
  const int magnitude = static_cast<int>(count) + exponent;  // value < 10^magnitude
  if (magnitude > 310) return false;
  if (magnitude < -330) {  // below 10^-330, under half the least subnormal
    *out = 0;
    return true;
  }
  // Both the digits and the power of ten exact doubles: one rounding.
  static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (count <= 15 && exponent >= -22 && exponent <= 22) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < count; ++i) m = m * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    const double d = static_cast<double>(m);
    *out = exponent >= 0 ? d * kExact[exponent] : d / kExact[-exponent];
    return true;
  }
  BigNatural num;
  for (std::size_t i = 0; i < count; ++i) {
    num.MultiplyBy(10);
    num.Add(static_cast<std::uint32_t>(digits[i] - '0'));
  }
  BigNatural den(1);
  if (exponent > 0) num.MultiplyByPowerOfTen(exponent);
  if (exponent < 0) den.MultiplyByPowerOfTen(-exponent);
  // q = floor(num * 2^s / den) of 54 to 57 bits, the rest its sticky bit.
  const int s = 55 - (num.BitLength() - den.BitLength());
  if (s > 0) num.ShiftLeft(s);
  if (s < 0) den.ShiftLeft(-s);
  const std::uint64_t q = num.DivideSmallQuotient(den, 58);
  const bool sticky = !num.IsZero();
  const int bits = 64 - LeadingZeros(q);
  // value = q * 2^-s; its last kept bit at 2^unit.
  int unit = bits - 1 - s - 52;
  if (unit < -1074) unit = -1074;
  const int drop = unit + s;  // >= 1 for every value that is not tiny
  std::uint64_t kept;
  bool up;
  if (drop >= 64) {
    kept = 0;
    up = false;
  } else {
    kept = q >> drop;
    const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
  }
  if (up) ++kept;
  if (kept == (std::uint64_t{1} << 53)) kept >>= 1, ++unit;
  std::uint64_t b;
  if (kept >= (std::uint64_t{1} << 52)) {
    if (unit + 1075 >= 0x7ff) return false;
    b = (static_cast<std::uint64_t>(unit + 1075) << 52) | (kept - (std::uint64_t{1} << 52));
  } else {
    b = kept;  // a subnormal: unit is -1074
  }
  *out = DoubleFromBits(b);
  return true;
}

}  // namespace arbolith
