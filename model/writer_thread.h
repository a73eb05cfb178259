// The scene file's writes on a thread of their own: while one batch of
// whole blocks is written, the next is formed. The bytes and their order
// are those of writing each batch in place.
#ifndef ARBOLITH_MODEL_WRITER_THREAD_H
#define ARBOLITH_MODEL_WRITER_THREAD_H

#include <atomic>
#include <cstddef>

#include "platform/bytes.h"
#include "platform/memory.h"
#include "platform/relay.h"

namespace arbolith {

class WriterThread {
 public:
  // Writes batches to sink on a thread started with the relay's buffers of
  // `room` bytes from memory. Null when a buffer or the thread was
  // refused: the caller then writes in place.
  static WriterThread* Start(ByteSink& sink, std::size_t room, Memory& memory);
  // Waits until every batch passed is written or dropped, adds the bytes
  // the sink took to sent, and frees the thread and its buffers. True when
  // the sink took every byte passed.
  static bool Finish(WriterThread* writer, unsigned long long& sent);

  // Takes batch[0, whole) to be written after every batch passed before
  // it, and returns one of the writer's buffers, initialised, whose first
  // end - whole bytes are those of batch[whole, end). Waits while the
  // writer holds all its buffers. Preconditions: batch is the caller's own
  // (first only; the writer does not reuse it, and it must outlive the
  // writer) or the one the last pass returned; end - whole <= room.
  char* Pass(char* batch, std::size_t whole, std::size_t end);

  // True once the sink refused a write: that batch's rest and every later
  // batch are dropped.
  bool Refused() const { return refused_.load(std::memory_order_acquire); }
  // Bytes the sink has taken so far.
  unsigned long long Sent() const { return sent_.load(std::memory_order_relaxed); }

  // Two buffers: one being filled by the caller while the thread writes
  // the other. A batch fills far slower than the sink takes it, so a
  // second batch in hand seldom spared the caller a wait; yet while the
  // sink is held up (a slow reader, a loaded machine) every buffer is in
  // use at once, and each adds a batch to the program's peak memory
  // (docs/performance.md).
  static constexpr int kBuffers = 2;

 private:
  WriterThread(ByteSink& sink, std::size_t room) : sink_(sink), room_(room) {}
  static void Write(void* writer, char* batch, std::size_t n);

  ByteSink& sink_;
  std::size_t room_;            // bytes in each buffer
  Relay* relay_ = nullptr;      // takes the batches to the thread
  char* ready_[kBuffers] = {};  // the buffers initialised so far; touched by the caller only
  std::atomic<bool> refused_{false};
  std::atomic<unsigned long long> sent_{0};
};

}  // namespace arbolith

#endif
