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

void SceneWriter::Begin() {
  stream_.Write("// created by Tollmer's POV Arbolith");
  stream_.Write("\n\n\n\n");
  stream_.Write("#declare Plant =           //The actual L-System");
  stream_.Write("\n");
  stream_.Write(" union {");
  stream_.Write("\n");
}

inline char* SceneWriter::PutPoint(char* out, const Point& point) {
  out = memo_.Write(out, point.x);
  out = Put(out, kComma);
  out = memo_.Write(out, point.y);
  out = Put(out, kComma);
  return memo_.Write(out, point.z);
}

SceneWriter::~SceneWriter() {
  if (records_ != nullptr) Relay::Finish(records_);
}

unsigned long long SceneWriter::Sent() const {
  return records_ != nullptr ? sent_.load(std::memory_order_relaxed) : stream_.Sent();
}

void SceneWriter::PutSegment(const Point& start, const Point& end, float radius) {
  waiting_[count_++] = Waiting{start, end, radius};
  if (count_ == limit_) Flush();
}

void SceneWriter::Flush() {
  if (records_ != nullptr) {
    records_->Give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    waiting_ = reinterpret_cast<Waiting*>(records_->Take());
    count_ = 0;
    return;
  }
  FormWaiting();
  if (alongside_ && !tried_ && stream_.Grown()) StartRecords();
}

void SceneWriter::StartRecords() {
  tried_ = true;
  // Refused (no memory for the chunks, or no thread): formed in place.
  records_ = Relay::Start(kChunk * sizeof(Waiting), memory_, FormChunk, this);
  if (records_ == nullptr) return;
  sent_.store(stream_.Sent(), std::memory_order_relaxed);
  waiting_ = reinterpret_cast<Waiting*>(records_->Take());
  limit_ = kChunk;
}

void SceneWriter::FormChunk(void* writer, char* segments, std::size_t bytes) {
  SceneWriter* const w = static_cast<SceneWriter*>(writer);
  const Waiting* const chunk = reinterpret_cast<const Waiting*>(segments);
  for (std::size_t i = 0; i < bytes / sizeof(Waiting); ++i) {
    w->Form(chunk[i].start, chunk[i].end, chunk[i].radius);
  }
  w->sent_.store(w->stream_.Sent(), std::memory_order_relaxed);
}

void SceneWriter::FormWaiting() {
  for (unsigned i = 0; i < count_; ++i) {
    const Waiting& w = waiting_[i];
    Form(w.start, w.end, w.radius);
  }
  count_ = 0;
}

inline void SceneWriter::Form(const Point& start, const Point& end, float radius) {
  // A file that did not open, or refused a block, takes no more text: its
  // records need not be formed.
  if (!stream_.Writing()) return;
  char* p = Put(stream_.LineStart(), kOpen);
  p = PutPoint(p, start);
  p = Put(p, kToEnd);
  p = PutPoint(p, end);
  p = Put(p, kToRadius);
  p = memo_.Write(p, radius);
  p = Put(p, kClose);
  stream_.EndLine(p);
}

void SceneWriter::Finish() {
  if (records_ != nullptr) {
    records_->Give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    Relay::Finish(records_);
    records_ = nullptr;
    waiting_ = group_;
    limit_ = kGroup;
    count_ = 0;
  }
  FormWaiting();
  stream_.Write("}");
  stream_.Close();
}

}  // namespace arbolith
