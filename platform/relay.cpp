/*
 * Passes buffers between the thread that fills them and one worker thread. Take pops a free
 * buffer, Give queues it in waiting_, and the worker loop runs work_ on the oldest and returns it
 * to free_. One lock guards these lists and one condition variable wakes both sides, so the
 * notifications go to all. Finish comes last, as it deletes the relay.
 */
#include "platform/relay.h"

#include <new>

namespace arbolith {

Relay* Relay::Start(std::size_t room, Memory& memory, Work work, void* arg, const char* name,
                    int buffers) {
  if (buffers < 2 || buffers > kMostBuffers) return nullptr;
  Relay* r = new (std::nothrow) Relay(work, arg, memory);
  if (r == nullptr) return nullptr;
  r->buffers_ = buffers;
  bool all = true;
  for (int i = 0; i < buffers && all; ++i) {
    r->own_[i] = static_cast<char*>(memory.Allocate(room));
    all = r->own_[i] != nullptr;
    r->free_[r->free_count_++] = r->own_[i];
  }
  if (all) r->thread_ = StartThread(Run, r, name);
  // thread_ also stays null when a buffer was refused, so this one test covers both failures.
  if (r->thread_ == nullptr) {
    for (char* buffer : r->own_) memory.Release(buffer);
    delete r;
    return nullptr;
  }
  return r;
}

void Relay::Finish(Relay* relay) {
  {
    std::lock_guard<std::mutex> hold(relay->lock_);
    relay->ending_ = true;
  }
  relay->changed_.notify_all();
  JoinThread(relay->thread_);
  for (char* buffer : relay->own_) relay->memory_.Release(buffer);
  delete relay;
}

bool Relay::Mine(const char* buffer) const {
  for (const char* own : own_) {
    if (own == buffer) return true;
  }
  return false;
}

char* Relay::Take() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return free_count_ > 0; });
  return free_[--free_count_];
}

void Relay::Give(char* bytes, std::size_t n) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_[waiting_count_++] = Handed{bytes, n};
  }
  changed_.notify_all();
}

void Relay::Run(void* relay) { static_cast<Relay*>(relay)->Run(); }

void Relay::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return waiting_count_ > 0 || ending_; });
    if (waiting_count_ == 0) return;  // ending, and everything handed over is worked
    const Handed handed = waiting_[0];
    for (int i = 1; i < waiting_count_; ++i) waiting_[i - 1] = waiting_[i];
    --waiting_count_;
    // Unlocked during the work, so that Take and Give go on meanwhile; handed is a copy because
    // Give may refill its slot.
    hold.unlock();
    work_(arg_, handed.bytes, handed.n);
    hold.lock();
    // The caller's own buffer stays out: free_ has no slot for it.
    if (Mine(handed.bytes)) free_[free_count_++] = handed.bytes;
    changed_.notify_all();
  }
}

}  // namespace arbolith
