/*
 * Passes buffers through worker threads and back in order. Give queues a filled buffer in the
 * ring, a worker in Run takes the oldest and works it with lock_ released, then puts it on the
 * free list, where Take finds it. Workers sleep on handed_; Take and AwaitTurn share done_, so
 * each finished buffer wakes all its waiters. Finish deletes the crew, so no Take or Give may
 * overlap or follow it.
 */
#include "platform/crew.h"

#include <new>

namespace arbolith {

Crew* Crew::Start(unsigned workers, std::size_t room, Memory& memory, Work work, void* arg,
                  const char* name) {
  if (workers < 1 || workers > kMostWorkers) return nullptr;
  Crew* c = new (std::nothrow) Crew(work, arg, memory);
  if (c == nullptr) return nullptr;
  c->buffers_ = workers + 2;
  bool all = true;
  for (unsigned i = 0; i < c->buffers_ && all; ++i) {
    c->own_[i] = static_cast<char*>(memory.Allocate(room));
    all = c->own_[i] != nullptr;
    c->free_[c->free_count_++] = c->own_[i];
  }
  for (unsigned i = 0; i < workers && all; ++i) {
    c->starts_[i] = WorkerStart{c, i};
    c->threads_[i] = StartThread(RunWorker, &c->starts_[i], name);
    all = c->threads_[i] != nullptr;
    // Counts started threads only, so Finish after a refusal joins no null one.
    if (all) c->workers_ = i + 1;
  }
  if (!all) {
    Finish(c);
    return nullptr;
  }
  return c;
}

void Crew::Finish(Crew* crew) {
  {
    std::lock_guard<std::mutex> hold(crew->lock_);
    // Set under lock_, or a worker about to sleep could miss the wake-up.
    crew->ending_ = true;
  }
  crew->handed_.notify_all();
  for (unsigned i = 0; i < crew->workers_; ++i) JoinThread(crew->threads_[i]);
  for (unsigned i = 0; i < crew->buffers_; ++i) crew->memory_.Release(crew->own_[i]);
  delete crew;
}

char* Crew::Take() {
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [this] { return free_count_ > 0; });
  return free_[--free_count_];
}

void Crew::Give(char* bytes, std::size_t n) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Order 13 lands in slot 3 of 10; no more buffers exist than slots, so nothing waiting is
    // overwritten.
    waiting_[next_given_ % kMostBuffers] = Handed{bytes, n};
    ++next_given_;
  }
  handed_.notify_one();
}

void Crew::Turn::Await() {
  if (mine_) return;
  crew_.AwaitTurn(order_);
  mine_ = true;
}

void Crew::AwaitTurn(std::uint64_t order) {
  std::unique_lock<std::mutex> hold(lock_);
  // Buffer 3 goes ahead once 0, 1 and 2 are done, when the count is 3.
  done_.wait(hold, [this, order] { return done_count_ == order; });
}

void Crew::RunWorker(void* start) {
  const WorkerStart* const s = static_cast<const WorkerStart*>(start);
  s->crew->Run(s->worker);
}

void Crew::Run(unsigned worker) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    handed_.wait(hold, [this] { return next_taken_ < next_given_ || ending_; });
    if (next_taken_ == next_given_) return;  // ending, and nothing is left to take
    const std::uint64_t order = next_taken_++;
    const Handed handed = waiting_[order % kMostBuffers];
    hold.unlock();
    Turn turn(*this, order);
    work_(arg_, worker, handed.bytes, handed.n, turn);
    // Without this, a later buffer could move done_count_ past an earlier one, whose wait would
    // never end.
    turn.Await();
    hold.lock();
    done_count_ = order + 1;
    free_[free_count_++] = handed.bytes;
    // The worker next in order, and the caller waiting for a buffer.
    done_.notify_all();
  }
}

}  // namespace arbolith
