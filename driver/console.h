// The console: buffered output, and the three formatted reads of the
// dialogue with the input tied to the output, so that every prompt is on the
// screen before the program waits.
#ifndef ARBOLITH_DRIVER_CONSOLE_H
#define ARBOLITH_DRIVER_CONSOLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

namespace arbolith {

class Console {
 public:
  static constexpr std::size_t kSeedRoom = 100;  // characters of a word that are kept

  Console(ByteSource* in, ByteSink* out) : in_(in), out_(out) {}
  ~Console() { flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void put(char c) {
    if (used_ == sizeof out_buf_) flush();
    out_buf_[used_++] = c;
  }
  void write(const char* text);
  // n bytes, zeros included; flushes where n calls of put would.
  void write(const char* text, std::size_t n) {
    if (n <= sizeof out_buf_ - used_) {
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
  char out_buf_[1 << 16];
  char in_buf_[4096];
};

bool IsBlank(int c);

}  // namespace arbolith

#endif
