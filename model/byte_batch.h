// Bytes of a binary or plain-text file gathered into batches of kBytes,
// each sent to the sink in one write, as the scene file's are.
#ifndef ARBOLITH_MODEL_BYTE_BATCH_H
#define ARBOLITH_MODEL_BYTE_BATCH_H

#include <cstddef>

#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class ByteBatch {
 public:
  static constexpr std::size_t kBytes = 512 * 1024;  // a write
  static constexpr std::size_t kRoom = 4096;         // most bytes Room() gives

  // Writes to a sink the caller keeps alive; its buffer comes from memory.
  ByteBatch(ByteSink& sink, Memory& memory);
  ~ByteBatch();
  ByteBatch(const ByteBatch&) = delete;
  ByteBatch& operator=(const ByteBatch&) = delete;

  // False when the buffer was refused: nothing can be written.
  bool Ready() const { return buf_ != nullptr; }
  // True while every byte so far reached the sink (or waits for it).
  bool Good() const { return good_; }

  // Up to kRoom initialised bytes at the end of the batch; the caller
  // writes from there and passes the end to Used().
  char* Room() { return buf_ + end_; }
  void Used(char* end);
  void Put(const char* bytes, std::size_t n);
  void Zeros(unsigned long long n);
  // What waits, to the sink; false when a write was refused, now or before.
  bool Send();
  // Bytes put so far, sent or waiting.
  unsigned long long Size() const { return sent_ + end_; }

  // The buffer itself, empty once Send() returned, for text to rewrite.
  char* Scratch() { return buf_; }

 private:
  void Full();  // kBytes or more wait: one write of kBytes

  ByteSink& sink_;
  Memory& memory_;
  char* buf_;  // kBytes + kRoom, initialised; or null
  std::size_t end_ = 0;
  unsigned long long sent_ = 0;
  bool good_;
};

}  // namespace arbolith

#endif
