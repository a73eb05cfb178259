#include "model/heading.h"

#include <cmath>

#include "model/extended.h"

namespace arbolith {

float Heading::xcomponent() const {
  return static_cast<float>(std::cos(ExtMulToDouble(xzarc, kDegree)));
}

float Heading::ycomponent() const {
  const float sin_a = static_cast<float>(std::sin(ExtMulToDouble(xzarc, kDegree)));
  const double sin_b = std::sin(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(NegateUnlessAtLeastZero(sin_a), sin_b);
}

float Heading::zcomponent() const {
  // sin A stays a double here and keeps its sign, unlike in the y component.
  const double sin_a = std::sin(ExtMulToDouble(xzarc, kDegree));
  const double cos_b = std::cos(ExtMulToDouble(yzarc, kDegree));
  return ExtMulToFloat(sin_a, cos_b);
}

}  // namespace arbolith
