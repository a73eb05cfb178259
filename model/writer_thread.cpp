#include "model/writer_thread.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace arbolith {

WriterThread* WriterThread::Start(ByteSink& sink, std::size_t room, Memory& memory) {
  WriterThread* w = new (std::nothrow) WriterThread(sink, room);
  if (w == nullptr) return nullptr;
  w->relay_ = Relay::Start(room, memory, Write, w, "arbolith-write", kBuffers);
  if (w->relay_ == nullptr) {
    delete w;
    return nullptr;
  }
  return w;
}

bool WriterThread::Finish(WriterThread* writer, unsigned long long& sent) {
  Relay::Finish(writer->relay_);
  sent += writer->Sent();
  const bool kept = !writer->Refused();
  delete writer;
  return kept;
}

char* WriterThread::Pass(char* batch, std::size_t whole, std::size_t end) {
  char* const next = relay_->Take();
  // Initialised on first use, not at the start, so that a plant of a
  // batch or two does not fault in both.
  char** const end_ready = std::end(ready_);
  if (std::find(std::begin(ready_), end_ready, next) == end_ready) {
    std::memset(next, 0, room_);
    *std::find(std::begin(ready_), end_ready, nullptr) = next;
  }
  // The block being formed moves on with the caller; the thread reads only
  // the whole blocks before it, so the two never touch the same bytes.
  std::memcpy(next, batch + whole, end - whole);
  relay_->Give(batch, whole);
  return next;
}

void WriterThread::Write(void* writer, char* batch, std::size_t n) {
  WriterThread* const w = static_cast<WriterThread*>(writer);
  if (n == 0 || w->Refused()) return;
  unsigned long long sent = 0;
  const bool kept = SendAll(w->sink_, batch, n, sent);
  w->sent_.fetch_add(sent, std::memory_order_relaxed);
  if (!kept) w->refused_.store(true, std::memory_order_release);
}

}  // namespace arbolith
