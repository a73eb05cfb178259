#include "driver/console/console.h"

namespace arbolith {

void Console::send(const char* bytes, std::size_t n) {
  if (!out_gone_ && !out_->put(bytes, n)) out_gone_ = true;
}

}  // namespace arbolith
