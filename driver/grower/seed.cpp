/*
 * Loads a seed's text, cut to its room.
 */
#include "driver/grower/seed.h"

#include <algorithm>

namespace arbolith {

void Seed::Assign(const char* text) {
  // Also supplies the terminator: at most 100 of the 101 characters are overwritten.
  text_.fill('\0');
  std::size_t n = 0;
  while (n < kRoom && text[n] != '\0') ++n;
  std::copy_n(text, n, text_.begin());
  length_ = static_cast<std::uint16_t>(n);
  pos_ = 0;
}

}  // namespace arbolith
