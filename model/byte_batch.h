// Bytes of a binary or plain-text file gathered into batches of kBytes,
// each sent to the sink in one write, as the scene file's are.
#ifndef ARBOLITH_MODEL_BYTE_BATCH_H
#define ARBOLITH_MODEL_BYTE_BATCH_H

#include <cstddef>

#include "model/writer_thread.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class ByteBatch {
 public:
  static constexpr std::size_t kBytes = 512 * 1024;  // a write, unless told less
  static constexpr std::size_t kRoom = 4096;         // most bytes Room() gives

  // Writes to a sink the caller keeps alive; its buffer comes from memory.
  // alongside: once the first batch is full, the batches are written by a
  // thread of their own, where one can be had (else in place), while the
  // next is formed. bytes: a write's size, at least kRoom and at most kBytes.
  ByteBatch(ByteSink& sink, Memory& memory, bool alongside = false, std::size_t bytes = kBytes);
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
  // What waits, to the sink, and the writer thread's end; false when a
  // write was refused, now or before.
  bool Send();
  // Bytes put so far, sent or waiting.
  unsigned long long Size() const { return sent_ + end_; }

  // The buffer itself, empty once Send() returned, for text to rewrite;
  // Bytes() of it.
  char* Scratch() { return buf_; }
  std::size_t Bytes() const { return bytes_; }

 private:
  void Full();  // bytes_ or more wait: one write of bytes_

  ByteSink& sink_;
  Memory& memory_;
  std::size_t bytes_;  // a write
  char* own_;          // bytes_ + kRoom, initialised; or null
  char* buf_;          // own_, or one of writer_'s buffers of as many bytes
  std::size_t end_ = 0;
  unsigned long long sent_ = 0;  // bytes written or handed to writer_
  bool good_;
  bool alongside_;       // a writer thread may be started
  bool tried_ = false;   // it was asked for
  WriterThread writer_;  // writes the full batches, once started
};

}  // namespace arbolith

#endif
