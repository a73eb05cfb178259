#include "platform/bytes.h"

namespace arbolith {

bool SendAll(ByteSink& sink, const char* bytes, std::size_t n, unsigned long long& sent) {
  while (n > 0) {
    const std::size_t done = sink.PutSome(bytes, n);
    if (done == 0) return false;
    sent += done;
    bytes += done;
    n -= done;
  }
  return true;
}

}  // namespace arbolith
