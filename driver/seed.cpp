/*
 * Allocates the copy before freeing the old text, so string, length and pos change together or, on
 * failure, not at all.
 */
#include "driver/seed.h"

#include <cstring>
#include <new>

namespace arbolith {

char Seed::kNoText[1] = {'\0'};

bool Seed::SetString(const char* str) {
  const std::size_t n = std::strlen(str);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy == nullptr) return false;
  std::memcpy(copy, str, n + 1);
  if (string != kNoText) delete[] string;
  string = copy;
  length = static_cast<std::uint16_t>(n);
  pos = 0;
  return true;
}

}  // namespace arbolith
