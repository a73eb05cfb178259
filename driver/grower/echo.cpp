#include "driver/grower/echo.h"

#include <algorithm>

namespace arbolith {

void Echo::Write(const char* text) {
  while (*text != '\0') Put(*text++);
}

void Echo::Spill(const char* text, std::size_t n) {
  while (n > 0) {
    // put flushes a full buffer only when the next byte comes: so does this.
    if (used_ == kRoom) Flush();
    const std::size_t k = std::min(n, kRoom - used_);
    std::memcpy(buffer_ + used_, text, k);
    used_ += k;
    text += k;
    n -= k;
  }
}

}  // namespace arbolith
