/*
 * Loops over write until the descriptor has taken the whole buffer or fails.
 */
#include "model/sink.h"

#include <unistd.h>

#include <cerrno>

namespace arbolith {

bool FdSink::put(const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd_, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Retrying on zero could spin forever.
    if (done == 0) return false;
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace arbolith
