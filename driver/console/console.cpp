/*
 * Passes the console's text on until the output first refuses.
 */
#include "driver/console/console.h"

namespace arbolith {

void Console::Send(const char* bytes, std::size_t n) {
  if (!out_gone_ && !out_->Put(bytes, n)) out_gone_ = true;
}

}  // namespace arbolith
