#include "model/writer_thread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace arbolith {

WriterThread::WriterThread(WriterThread&& other) noexcept
    : state_(other.state_), crew_(std::move(other.crew_)) {
  other.state_ = nullptr;
}

WriterThread& WriterThread::operator=(WriterThread&& other) noexcept {
  if (this != &other) {
    unsigned long long dropped = 0;
    if (Started()) Finish(dropped);
    state_ = other.state_;
    crew_ = std::move(other.crew_);
    other.state_ = nullptr;
  }
  return *this;
}

WriterThread::~WriterThread() {
  unsigned long long dropped = 0;
  if (Started()) Finish(dropped);
}

WriterThread WriterThread::Start(ByteSink& sink, std::size_t room, Memory& memory) {
  WriterThread w;
  w.state_ = new (std::nothrow) State(sink, room);
  if (w.state_ == nullptr) return w;
  w.crew_ = Crew::Start(1, kBuffers, room, memory, Write, w.state_, "arbolith-write");
  if (!w.crew_.Started()) {
    delete w.state_;
    w.state_ = nullptr;
  }
  return w;
}

bool WriterThread::Finish(unsigned long long& sent) {
  crew_.Finish();
  sent += Sent();
  const bool kept = !Refused();
  delete state_;
  state_ = nullptr;
  return kept;
}

char* WriterThread::Pass(char* batch, std::size_t whole, std::size_t end) {
  char* const next = crew_.Take();
  // Initialised on first use, not at the start, so that a plant of a
  // batch or two does not fault in both.
  char** const ready = state_->ready;
  char** const end_ready = ready + kBuffers;
  if (std::find(ready, end_ready, next) == end_ready) {
    std::memset(next, 0, state_->room);
    *std::find(ready, end_ready, nullptr) = next;
  }
  // The block being formed moves on with the caller; the thread reads only
  // the whole blocks before it, so the two never touch the same bytes.
  std::memcpy(next, batch + whole, end - whole);
  crew_.Give(batch, whole);
  return next;
}

void WriterThread::Write(void* state, unsigned, char* batch, std::size_t n, Crew::Turn&) {
  State* const s = static_cast<State*>(state);
  if (n == 0 || s->refused.load(std::memory_order_acquire)) return;
  unsigned long long sent = 0;
  const bool kept = SendAll(s->sink, batch, n, sent);
  s->sent.fetch_add(sent, std::memory_order_relaxed);
  if (!kept) s->refused.store(true, std::memory_order_release);
}

}  // namespace arbolith
