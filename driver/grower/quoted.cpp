/*
 * Copies the text byte by byte between quotes, escaping control characters and stopping early when
 * it is long.
 */
#include "driver/grower/quoted.h"

namespace arbolith {

std::string Quoted(const char* text) {
  std::string shown = "'";
  std::size_t n = 0;
  for (const char* c = text; *c != '\0'; ++c, ++n) {
    // Counts input bytes, not escaped output: 60 show whole, a 61st becomes "...".
    if (n == kMostShown) {
      shown += "...";
      break;
    }
    // Unsigned, so bytes from 0x80 up never compare below 0x20 and pass through unescaped.
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '\n') {
      shown += "\\n";
    } else if (u == '\t') {
      shown += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      const char hex[] = "0123456789abcdef";
      shown += "\\x";
      shown += hex[u >> 4];
      shown += hex[u & 15];
    } else {
      shown += *c;
    }
  }
  return shown + "'";
}

}  // namespace arbolith
