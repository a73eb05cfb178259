#include "model/scene_writer.h"

#include <cstring>

namespace arbolith {
namespace {

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

}  // namespace

void SceneWriter::begin() {
  stream_.write("// created by Tollmer's POV Arbolith");
  stream_.write("\n\n\n\n");
  stream_.write("#declare Plant =           //The actual L-System");
  stream_.write("\n");
  stream_.write(" union {");
  stream_.write("\n");
}

inline char* SceneWriter::putpoint(char* out, const Point& point) {
  out = memo_.write(out, point.x);
  out = Put(out, kComma);
  out = memo_.write(out, point.y);
  out = Put(out, kComma);
  return memo_.write(out, point.z);
}

SceneWriter::~SceneWriter() {
  if (records_ != nullptr) Relay::Finish(records_);
}

unsigned long long SceneWriter::sent() const {
  return records_ != nullptr ? sent_.load(std::memory_order_relaxed) : stream_.sent();
}

void SceneWriter::segment(const Point& start, const Point& end, float radius) {
  waiting_[count_++] = Waiting{start, end, radius};
  if (count_ == limit_) flush();
}

void SceneWriter::flush() {
  if (records_ != nullptr) {
    records_->give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    waiting_ = reinterpret_cast<Waiting*>(records_->take());
    count_ = 0;
    return;
  }
  formwaiting();
  if (alongside_ && !tried_ && stream_.grown()) startrecords();
}

void SceneWriter::startrecords() {
  tried_ = true;
  // Refused (no memory for the chunks, or no thread): formed in place.
  records_ = Relay::Start(kChunk * sizeof(Waiting), memory_, FormChunk, this);
  if (records_ == nullptr) return;
  sent_.store(stream_.sent(), std::memory_order_relaxed);
  waiting_ = reinterpret_cast<Waiting*>(records_->take());
  limit_ = kChunk;
}

void SceneWriter::FormChunk(void* writer, char* segments, std::size_t bytes) {
  SceneWriter* const w = static_cast<SceneWriter*>(writer);
  const Waiting* const chunk = reinterpret_cast<const Waiting*>(segments);
  for (std::size_t i = 0; i < bytes / sizeof(Waiting); ++i) {
    w->form(chunk[i].start, chunk[i].end, chunk[i].radius);
  }
  w->sent_.store(w->stream_.sent(), std::memory_order_relaxed);
}

void SceneWriter::formwaiting() {
  for (unsigned i = 0; i < count_; ++i) {
    const Waiting& w = waiting_[i];
    form(w.start, w.end, w.radius);
  }
  count_ = 0;
}

inline void SceneWriter::form(const Point& start, const Point& end, float radius) {
  // A file that did not open, or refused a block, takes no more text: its
  // records need not be formed.
  if (!stream_.writing()) return;
  char* p = Put(stream_.linestart(), kOpen);
  p = putpoint(p, start);
  p = Put(p, kToEnd);
  p = putpoint(p, end);
  p = Put(p, kToRadius);
  p = memo_.write(p, radius);
  p = Put(p, kClose);
  stream_.endline(p);
}

void SceneWriter::finish() {
  if (records_ != nullptr) {
    records_->give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    Relay::Finish(records_);
    records_ = nullptr;
    waiting_ = group_;
    limit_ = kGroup;
    count_ = 0;
  }
  formwaiting();
  stream_.write("}");
  stream_.close();
}

}  // namespace arbolith
