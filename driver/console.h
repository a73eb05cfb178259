// The console: buffered output, and the three formatted reads of the
// dialogue with the input tied to the output, so that every prompt is on the
// screen before the program waits.
#ifndef ARBOLITH_DRIVER_CONSOLE_H
#define ARBOLITH_DRIVER_CONSOLE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bytes.h"

namespace arbolith {

class Console {
 public:
  static constexpr std::size_t kSeedRoom = 100;  // characters of a word that are kept

  // The buffers come from the heap, once: on the stack they would be some
  // 70 KB of a stack a tight limit may not have.
  Console(ByteSource* in, ByteSink* out);
  ~Console() { flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // False when the buffers were refused; nothing else may then be called.
  bool ready() const { return out_buf_ != nullptr; }

  void put(char c) {
    if (used_ == kOutRoom) flush();
    out_buf_[used_++] = c;
  }
  void write(const char* text);
  // n bytes, zeros included; flushes where n calls of put would.
  void write(const char* text, std::size_t n) {
    if (n <= kOutRoom - used_) {
      std::memcpy(out_buf_ + used_, text, n);
      used_ += n;
    } else {
      spill(text, n);
    }
  }
  // Sends what is buffered. When the output has gone away (a closed pipe or
  // descriptor) the text is dropped and so is every later text.
  void flush();

  // The reads. Each returns false, storing nothing, once the input has
  // failed or ended; a read that fails sets the failed state.
  //
  // A word: leading white space skipped, then up to the next white space or
  // the end. The first kSeedRoom characters go to word (terminated; the
  // caller guarantees kSeedRoom + 1 bytes); the rest of the word is dropped.
  bool readword(char* word);
  // An integer whose base follows its prefix (0x hex, 0 octal, else
  // decimal), clamped to -32767 .. 32767; a clamp or no digit fails the
  // input. No digit stores 0.
  bool readint(std::int16_t& value);
  // The next character that is not white space.
  bool readchar(char& c);

 private:
  static constexpr std::size_t kOutRoom = 1 << 16;  // bytes of output held before a write
  static constexpr std::size_t kInRoom = 4096;      // bytes taken by one read

  void spill(const char* text, std::size_t n);  // write past the buffer's end
  bool sentry();  // checks the state, flushes the tied output, skips blanks
  int peek();     // the next byte (0..255), or -1 at the end
  void take() { ++in_pos_; }

  ByteSource* in_;
  ByteSink* out_;
  bool fail_ = false;       // a read failed: every later read returns at once
  bool eof_ = false;        // the input has ended
  bool out_gone_ = false;   // the output refused a write
  std::size_t used_ = 0;    // bytes in out_buf_
  std::size_t in_pos_ = 0;  // next unread byte of in_buf_
  std::size_t in_end_ = 0;  // bytes in in_buf_
  // From malloc, not new: a refused new(nothrow) throws inside before it
  // returns null, and the exception itself may find no memory.
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, Free> buffers_;  // kOutRoom of output, then kInRoom of input; or null
  char* out_buf_ = nullptr;
  char* in_buf_ = nullptr;
};

bool IsBlank(int c);

}  // namespace arbolith

#endif
