#include "model/writer_thread.h"

#include <cstring>
#include <new>

namespace arbolith {

bool SendAll(ByteSink& sink, const char* bytes, std::size_t n, unsigned long long& sent) {
  while (n > 0) {
    const std::size_t done = sink.putsome(bytes, n);
    if (done == 0) return false;
    sent += done;
    bytes += done;
    n -= done;
  }
  return true;
}

WriterThread* WriterThread::Start(ByteSink& sink, std::size_t room, Memory& memory) {
  WriterThread* w = new (std::nothrow) WriterThread(sink, room, memory);
  if (w == nullptr) return nullptr;
  bool all = true;
  for (int i = 0; i < kBuffers && all; ++i) {
    w->own_[i] = static_cast<char*>(memory.allocate(room));
    all = w->own_[i] != nullptr;
    w->free_[w->free_count_++] = w->own_[i];
  }
  if (all) w->thread_ = StartThread(Run, w);
  if (w->thread_ == nullptr) {
    for (char* buffer : w->own_) memory.release(buffer);
    delete w;
    return nullptr;
  }
  return w;
}

bool WriterThread::Finish(WriterThread* writer, unsigned long long& sent) {
  {
    std::lock_guard<std::mutex> hold(writer->lock_);
    writer->ending_ = true;
  }
  writer->changed_.notify_all();
  JoinThread(writer->thread_);
  sent += writer->sent();
  const bool kept = !writer->refused();
  for (char* buffer : writer->own_) writer->memory_.release(buffer);
  delete writer;
  return kept;
}

bool WriterThread::mine(const char* buffer) const {
  for (const char* own : own_) {
    if (own == buffer) return true;
  }
  return false;
}

char* WriterThread::pass(char* batch, std::size_t whole, std::size_t end) {
  char* next;
  {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return free_count_ > 0; });
    next = free_[--free_count_];
  }
  // Initialised on first use, not at the start, so that a plant of a
  // batch or two does not fault in all three.
  for (int i = 0; i < kBuffers; ++i) {
    if (own_[i] == next && !ready_[i]) {
      std::memset(next, 0, room_);
      ready_[i] = true;
    }
  }
  // The block being formed moves on with the caller; the thread reads only
  // the whole blocks before it, so the two never touch the same bytes.
  std::memcpy(next, batch + whole, end - whole);
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_[waiting_count_++] = Batch{batch, whole};
  }
  changed_.notify_all();
  return next;
}

void WriterThread::Run(void* writer) { static_cast<WriterThread*>(writer)->run(); }

void WriterThread::run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return waiting_count_ > 0 || ending_; });
    if (waiting_count_ == 0) return;  // ending, and everything passed is written
    const Batch batch = waiting_[0];
    for (int i = 1; i < waiting_count_; ++i) waiting_[i - 1] = waiting_[i];
    --waiting_count_;
    hold.unlock();
    if (batch.n > 0 && !refused()) {
      unsigned long long sent = 0;
      const bool kept = SendAll(sink_, batch.bytes, batch.n, sent);
      sent_.fetch_add(sent, std::memory_order_relaxed);
      if (!kept) refused_.store(true, std::memory_order_release);
    }
    hold.lock();
    if (mine(batch.bytes)) free_[free_count_++] = batch.bytes;
    changed_.notify_all();
  }
}

}  // namespace arbolith
