// The console: the grower's echo and the dialogue's reads on the standard
// descriptors, the input tied to the output so that every prompt is on the
// screen before the program waits.
#ifndef ARBOLITH_DRIVER_CONSOLE_CONSOLE_H
#define ARBOLITH_DRIVER_CONSOLE_CONSOLE_H

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "driver/grower/echo.h"
#include "driver/grower/reader.h"
#include "platform/bytes.h"

namespace arbolith {

class Console final : public Echo, public Reader {
 public:
  // The buffers come from the heap, once: on the stack they would be some
  // 70 KB of a stack a tight limit may not have.
  Console(ByteSource* in, ByteSink* out) : Console(in, out, Allocate()) {}
  ~Console() { Flush(); }

  // False when the buffers were refused; nothing else may then be called.
  bool Ready() const { return buffers_ != nullptr; }

 private:
  // From malloc, not new: a refused new(nothrow) throws inside before it
  // returns null, and the exception itself may find no memory.
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  // Echo::kRoom of output, then Reader::kRoom of input; or null.
  static char* Allocate() {
    return static_cast<char*>(std::malloc(Echo::kRoom + Reader::kRoom));
  }
  Console(ByteSource* in, ByteSink* out, char* block)
      : Echo(block),
        Reader(in, block != nullptr ? block + Echo::kRoom : nullptr, this),
        out_(out),
        buffers_(block) {}

  // When the output has gone away (a closed pipe or descriptor) the text
  // is dropped and so is every later text.
  void Send(const char* bytes, std::size_t n) override;

  ByteSink* out_;
  bool out_gone_ = false;  // the output refused a write
  std::unique_ptr<char, Free> buffers_;
};

}  // namespace arbolith

#endif
