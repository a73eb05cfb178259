/*
 * Sends a whole buffer to a sink by running TakeAll over its PutSome.
 */
#include "platform/bytes.h"

namespace arbolith {

bool SendAll(ByteSink& sink, const char* bytes, std::size_t n, unsigned long long& sent) {
  return TakeAll([&sink](const char* b, std::size_t k) { return sink.PutSome(b, k); }, bytes, n,
                 sent);
}

}  // namespace arbolith
