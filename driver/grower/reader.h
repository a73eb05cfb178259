// The dialogue's three formatted reads, with the input tied to an echo so
// that every prompt is on the screen before the program waits. The console
// reads its answers through one; a face that has the answers as texts
// reads them by the very same rules (driver/grower/answers.h).
#ifndef ARBOLITH_DRIVER_GROWER_READER_H
#define ARBOLITH_DRIVER_GROWER_READER_H

#include <cstddef>
#include <cstdint>

#include "driver/grower/echo.h"
#include "driver/grower/seed.h"
#include "platform/bytes.h"

namespace arbolith {

class Reader {
 public:
  static constexpr std::size_t kRoom = 4096;  // bytes taken by one read of the input

  // buffer: kRoom bytes that outlive the reader, or null when there are
  // none (then nothing may be read). tie, when given, is flushed before
  // each read.
  Reader(ByteSource* in, char* buffer, Echo* tie) : in_(in), tie_(tie), buffer_(buffer) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Each returns false, storing nothing, once the input has failed or
  // ended; a read that fails sets the failed state.
  //
  // A word: leading white space skipped, then up to the next white space or
  // the end. The first Seed::kRoom characters go to word (terminated; the
  // caller guarantees Seed::kRoom + 1 bytes); the rest of the word is
  // dropped.
  bool ReadWord(char* word);
  // An integer whose base follows its prefix (0x hex, 0 octal, else
  // decimal), clamped to -32767 .. 32767; a clamp or no digit fails the
  // input. No digit stores 0.
  bool ReadInt(std::int16_t& value);
  // The next character that is not white space.
  bool ReadChar(char& c);

 private:
  bool Sentry();  // checks the state, flushes the tied echo, skips blanks
  int Peek();     // the next byte (0..255), or -1 at the end
  void Take() { ++pos_; }

  ByteSource* in_;
  Echo* tie_;
  char* buffer_;
  bool fail_ = false;    // a read failed: every later read returns at once
  bool eof_ = false;     // the input has ended
  std::size_t pos_ = 0;  // next unread byte of buffer_
  std::size_t end_ = 0;  // bytes in buffer_
};

// The white space of the reads: space, \t, \n, \v, \f and \r.
bool IsBlank(int c);

}  // namespace arbolith

#endif
