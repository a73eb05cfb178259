// The scene file's writes on a thread of their own: while one batch of
// whole blocks is written, the next is formed. The bytes and their order
// are those of writing each batch in place.
#ifndef ARBOLITH_MODEL_WRITER_THREAD_H
#define ARBOLITH_MODEL_WRITER_THREAD_H

#include <atomic>
#include <cstddef>

#include "platform/bytes.h"
#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

// Owns its thread and buffers: moved, never copied; destroyed unfinished,
// it waits for the batches passed and drops what the sink took.
class WriterThread {
 public:
  // None: Started() is false.
  WriterThread() = default;
  WriterThread(WriterThread&& other) noexcept;
  WriterThread& operator=(WriterThread&& other) noexcept;
  WriterThread(const WriterThread&) = delete;
  WriterThread& operator=(const WriterThread&) = delete;
  ~WriterThread();

  // Writes batches to sink on a thread started with its buffers of `room`
  // bytes from memory. Not started when a buffer or the thread was
  // refused: the caller then writes in place.
  static WriterThread Start(ByteSink& sink, std::size_t room, Memory& memory);
  bool Started() const { return state_ != nullptr; }
  // Waits until every batch passed is written or dropped, adds the bytes
  // the sink took to sent, and frees the thread and its buffers; not
  // started from then on. True when the sink took every byte passed.
  // Precondition: Started().
  bool Finish(unsigned long long& sent);

  // Takes batch[0, whole) to be written after every batch passed before
  // it, and returns one of the writer's buffers, initialised, whose first
  // end - whole bytes are those of batch[whole, end). Waits while the
  // writer holds all its buffers. Preconditions: Started(); batch is the
  // caller's own (first only; the writer does not reuse it, and it must
  // outlive the writer) or the one the last pass returned; end - whole <=
  // room.
  char* Pass(char* batch, std::size_t whole, std::size_t end);

  // True once the sink refused a write: that batch's rest and every later
  // batch are dropped. Precondition: Started().
  bool Refused() const { return state_->refused.load(std::memory_order_acquire); }
  // Bytes the sink has taken so far. Precondition: Started().
  unsigned long long Sent() const { return state_->sent.load(std::memory_order_relaxed); }

  // Two buffers: one being filled by the caller while the thread writes
  // the other. A batch fills far slower than the sink takes it, so a
  // second batch in hand seldom spared the caller a wait; yet while the
  // sink is held up (a slow reader, a loaded machine) every buffer is in
  // use at once, and each adds a batch to the program's peak memory
  // (docs/performance.md).
  static constexpr int kBuffers = 2;

 private:
  // What the thread reads, at one place for the writer's life.
  struct State {
    State(ByteSink& s, std::size_t r) : sink(s), room(r) {}
    ByteSink& sink;
    std::size_t room;            // bytes in each buffer
    char* ready[kBuffers] = {};  // the buffers initialised so far; touched by the caller only
    std::atomic<bool> refused{false};
    std::atomic<unsigned long long> sent{0};
  };
  static void Write(void* state, unsigned worker, char* batch, std::size_t n, Crew::Turn& turn);

  State* state_ = nullptr;  // null: not started
  Crew crew_;               // of one: takes the batches to the thread
};

}  // namespace arbolith

#endif
