// The console: the grower's echo and the dialogue's reads on the standard
// descriptors, the input tied to the output so that every prompt is on the
// screen before the program waits.
#ifndef ARBOLITH_DRIVER_CONSOLE_CONSOLE_H
#define ARBOLITH_DRIVER_CONSOLE_CONSOLE_H

#include <cstddef>
#include <utility>

#include "driver/grower/echo.h"
#include "driver/grower/reader.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class Console final : public Echo, public Reader {
 public:
  // The buffers come from the heap, once: on the stack they would be some
  // 70 KB of a stack a tight limit may not have.
  Console(ByteSource* in, ByteSink* out) : Console(in, out, Allocate()) {}
  ~Console() { Flush(); }

  // False when the buffers were refused; nothing else may then be called.
  bool Ready() const { return buffers_ != nullptr; }
  // True once the output refused a write: nobody reads the echo.
  bool Gone() const { return out_gone_; }

 private:
  // Echo::kRoom of output, then Reader::kRoom of input; or null.
  static MallocBlock Allocate() { return AllocateBlock(Echo::kRoom + Reader::kRoom); }
  Console(ByteSource* in, ByteSink* out, MallocBlock block)
      : Echo(block.get()),
        Reader(in, block != nullptr ? block.get() + Echo::kRoom : nullptr, this),
        out_(out),
        buffers_(std::move(block)) {}

  // When the output has gone away (a closed pipe or descriptor) the text
  // is dropped and so is every later text.
  void Send(const char* bytes, std::size_t n) override;

  ByteSink* out_;
  bool out_gone_ = false;  // the output refused a write
  MallocBlock buffers_;
};

}  // namespace arbolith

#endif
