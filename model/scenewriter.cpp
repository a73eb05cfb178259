/*
 * Buffers drawn segments and writes them as cylinder records, with the same text and order
 * whichever thread forms them. The first groups are formed in place; when the stream has grown,
 * one attempt is made to move the work to a crew, or failing that to a single relay thread. From
 * then on the drawing thread fills chunks and swaps them for empty ones, leaving the stream alone
 * until finish() has ended the helper. begin() must precede the first segment, and finish() writes
 * the closing brace.
 */
#include "model/scenewriter.h"

#include <cstring>
#include <new>

namespace arbolith {
namespace {

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
  // N counts the literal's terminating null, which must not get into the text, so N - 1 bytes are
  // copied and skipped.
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

inline char* SceneWriter::PutPoint(NumberTextMemo& memo, char* out, const Point& point) {
  out = memo.write(out, point.x);
  out = Put(out, kComma);
  out = memo.write(out, point.y);
  out = Put(out, kComma);
  return memo.write(out, point.z);
}

inline char* SceneWriter::FormText(NumberTextMemo& memo, char* out, const Waiting& w) {
  char* p = Put(out, kOpen);
  p = PutPoint(memo, p, w.start);
  p = Put(p, kToEnd);
  p = PutPoint(memo, p, w.end);
  p = Put(p, kToRadius);
  p = memo.write(p, w.radius);
  return Put(p, kClose);
}

SceneWriter::~SceneWriter() {
  if (records_ != nullptr) Relay::Finish(records_);
  endcrew();
}

unsigned long long SceneWriter::sent() const {
  // With a helper at work, asking the stream directly would race with the thread writing to it.
  // The relaxed load suffices because the number guards no other data.
  return records_ != nullptr || crew_ != nullptr ? sent_.load(std::memory_order_relaxed)
                                                 : stream_.sent();
}

void SceneWriter::segment(const Point& start, const Point& end, float radius) {
  waiting_[count_++] = Waiting{start, end, radius};
  // Flushing at the limit keeps count_ below limit_ between calls, so the store above has a free
  // slot.
  if (count_ == limit_) flush();
}

void SceneWriter::flush() {
  if (crew_ != nullptr) {
    crew_->give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    waiting_ = reinterpret_cast<Waiting*>(crew_->take());
    count_ = 0;
    return;
  }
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
  // Set before either attempt, so a refusal is final: later groups are formed in place without
  // asking for memory or threads again.
  tried_ = true;
  if (formers_wanted_ >= 2 && startcrew()) return;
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
  // The length arrives in bytes, so a last, partly filled chunk of 5 segments comes as 5 *
  // sizeof(Waiting) and yields 5 records. memo_ may be used here because the drawing thread forms
  // nothing while the relay runs.
  for (std::size_t i = 0; i < bytes / sizeof(Waiting); ++i) w->form(w->memo_, chunk[i]);
  w->sent_.store(w->stream_.sent(), std::memory_order_relaxed);
}

bool SceneWriter::startcrew() {
  const unsigned n = formers_wanted_ < Crew::kMostWorkers ? formers_wanted_ : Crew::kMostWorkers;
  formers_ = static_cast<Former*>(memory_.allocate(n * sizeof(Former)));
  if (formers_ == nullptr) return false;
  bool all = true;
  for (unsigned i = 0; i < n; ++i) {
    Former* const f = new (&formers_[i]) Former;
    f->text = all ? static_cast<char*>(memory_.allocate(kTextRoom + TextStream::kLineRoom))
                  : nullptr;
    all = all && f->text != nullptr;
    // The memo copies fixed-size slots out of text already formed, which can reach past a number's
    // end; zeroing gives those bytes a value before they are read.
    if (f->text != nullptr) std::memset(f->text, 0, kTextRoom + TextStream::kLineRoom);
  }
  // Set before the crew is started, since endcrew() relies on it to release the formers when the
  // start is refused.
  formers_count_ = n;
  if (all) crew_ = Crew::Start(n, kCrewChunk * sizeof(Waiting), memory_, FormCrewChunk, this);
  if (crew_ == nullptr) {
    endcrew();
    return false;
  }
  sent_.store(stream_.sent(), std::memory_order_relaxed);
  waiting_ = reinterpret_cast<Waiting*>(crew_->take());
  limit_ = kCrewChunk;
  return true;
}

void SceneWriter::endcrew() {
  // The crew goes first because its callback works in the formers' memos and text. A second call
  // finds both pointers null and does nothing.
  if (crew_ != nullptr) Crew::Finish(crew_);
  crew_ = nullptr;
  if (formers_ == nullptr) return;
  for (unsigned i = 0; i < formers_count_; ++i) {
    memory_.release(formers_[i].text);
    formers_[i].~Former();
  }
  memory_.release(formers_);
  formers_ = nullptr;
  formers_count_ = 0;
}

void SceneWriter::FormCrewChunk(void* writer, unsigned worker, char* segments, std::size_t bytes,
                                Crew::Turn& turn) {
  SceneWriter* const w = static_cast<SceneWriter*>(writer);
  Former& f = w->formers_[worker];
  const Waiting* const chunk = reinterpret_cast<const Waiting*>(segments);
  const std::size_t count = bytes / sizeof(Waiting);
  // Side by side with the other formers: as many records as the text
  // room surely holds, each given kLineRoom of it.
  std::size_t formed = 0;
  char* p = f.text;
  // When stopped, formed stays 0 and the whole chunk falls to the loop after the turn, where
  // form() returns at once for each record.
  if (!w->stopped_.load(std::memory_order_relaxed)) {
    char* const last = f.text + kTextRoom;
    for (; formed < count && p <= last; ++formed) {
      char* const end = FormText(f.memo, p, chunk[formed]);
      f.lengths[formed] = static_cast<std::uint16_t>(end - p);
      p = end;
    }
  }
  // In order: the text into the stream, then the rest of the chunk, if
  // any, formed in the stream itself.
  turn.await();
  const char* text = f.text;
  for (std::size_t i = 0; i < formed && w->stream_.writing(); ++i) {
    char* const line = w->stream_.linestart();
    std::memcpy(line, text, f.lengths[i]);
    // Records lie end to end with no separator, so the lengths alone locate them: lengths of 90
    // and 100 put the third record at offset 190.
    text += f.lengths[i];
    w->stream_.endline(line + f.lengths[i]);
  }
  for (std::size_t i = formed; i < count; ++i) w->form(f.memo, chunk[i]);
  if (!w->stream_.writing()) w->stopped_.store(true, std::memory_order_relaxed);
  // Stored while the turn is still held, so an earlier chunk's smaller total cannot replace a
  // later one.
  w->sent_.store(w->stream_.sent(), std::memory_order_relaxed);
}

void SceneWriter::formwaiting() {
  for (unsigned i = 0; i < count_; ++i) {
    form(memo_, waiting_[i]);
  }
  count_ = 0;
}

inline void SceneWriter::form(NumberTextMemo& memo, const Waiting& w) {
  // A file that did not open, or refused a block, takes no more text: its
  // records need not be formed.
  if (!stream_.writing()) return;
  stream_.endline(FormText(memo, stream_.linestart(), w));
}

void SceneWriter::finish() {
  if (crew_ != nullptr) {
    // The last chunk is usually only partly full, so count_ rather than limit_ sets how much of it
    // is formed.
    crew_->give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    endcrew();
    waiting_ = group_;
    limit_ = kGroup;
    count_ = 0;
  }
  if (records_ != nullptr) {
    records_->give(reinterpret_cast<char*>(waiting_), count_ * sizeof(Waiting));
    Relay::Finish(records_);
    records_ = nullptr;
    waiting_ = group_;
    limit_ = kGroup;
    count_ = 0;
  }
  // Forms the last partial group when no helper was started; after a helper count_ is 0. The brace
  // has to follow every record, so it waits for this.
  formwaiting();
  stream_.write("}");
  stream_.close();
}

}  // namespace arbolith
