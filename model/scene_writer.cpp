#include "model/scene_writer.h"

#include <cstring>

namespace arbolith {
namespace {

constexpr std::size_t FileBytes(const char* text) {
  std::size_t n = 0;
  for (; *text != '\0'; ++text) n += *text == '\n' ? 2 : 1;
  return n;
}
static_assert(FileBytes(SceneWriter::kHeader) == SceneWriter::kHeaderBytes,
              "the header's length in the file, CRs counted");
static_assert(FileBytes(SceneWriter::kPalette) == SceneWriter::kPaletteBytes,
              "the palette's length in the file, CRs counted");

template <std::size_t N>
char* Put(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

}  // namespace

void SceneWriter::Begin(bool palette) {
  stream_.Write(kHeader);
  if (palette) stream_.Write(kPalette);
  Noted();
}

inline char* SceneWriter::PutPoint(NumberTextMemo& memo, char* out, const Point& point) {
  out = memo.Write(out, point.x);
  out = Put(out, kComma);
  out = memo.Write(out, point.y);
  out = Put(out, kComma);
  return memo.Write(out, point.z);
}

inline char* SceneWriter::FormText(NumberTextMemo& memo, char* out, const Waiting* w) {
  char* p;
  if (w->kind == kTriangle) {
    p = Put(out, kOpenTriangle);
    p = PutPoint(memo, p, w->start);
    p = Put(p, kToCorner);
    p = PutPoint(memo, p, w->end);
    p = Put(p, kToCorner);
    p = PutPoint(memo, p, w[1].start);
    p = Put(p, kEndCorners);
  } else {
    p = Put(out, kOpen);
    p = PutPoint(memo, p, w->start);
    p = Put(p, kToEnd);
    p = PutPoint(memo, p, w->end);
    p = Put(p, kToRadius);
    p = memo.Write(p, w->radius);
  }
  if (w->colour == 0) return Put(p, kClose);
  p = Put(p, kTexture);
  unsigned c = w->colour;
  if (c >= 100) *p++ = static_cast<char>('0' + c / 100);
  if (c >= 10) *p++ = static_cast<char>('0' + c / 10 % 10);
  *p++ = static_cast<char>('0' + c % 10);
  return Put(p, kEndTexture);
}

// The crew ends before the stream and memo its work touches.
SceneWriter::~SceneWriter() { crew_.End(); }

unsigned long long SceneWriter::Sent() const { return sent_.load(std::memory_order_relaxed); }

bool SceneWriter::Writing() const { return writing_.load(std::memory_order_relaxed); }

void SceneWriter::Noted() {
  sent_.store(stream_.Sent(), std::memory_order_relaxed);
  writing_.store(stream_.Writing(), std::memory_order_relaxed);
}

void SceneWriter::PutSegment(const Point& start, const Point& end, float radius) {
  waiting_[count_++] = Waiting{start, end, radius, kCylinder, static_cast<std::uint16_t>(colour_)};
  if (count_ == limit_) Flush();
}

void SceneWriter::PutTriangle(const Point& a, const Point& b, const Point& c) {
  // Its two places go out together.
  if (count_ + 2 > limit_) Flush();
  const std::uint16_t colour = static_cast<std::uint16_t>(colour_);
  waiting_[count_++] = Waiting{a, b, 0, kTriangle, colour};
  waiting_[count_++] = Waiting{c, c, 0, kThirdCorner, colour};
  if (count_ == limit_) Flush();
}

void SceneWriter::Flush() {
  if (chunk_ != nullptr) {
    // A group whole into the chunk, so that a triangle's two places stay
    // in one chunk.
    if (chunk_count_ + count_ > kChunk) HandOver();
    std::memcpy(chunk_ + chunk_count_, waiting_, count_ * sizeof(Waiting));
    chunk_count_ += count_;
    count_ = 0;
    if (chunk_count_ == kChunk) HandOver();
    return;
  }
  FormWaiting();
  if (alongside_ && !tried_ && stream_.Whole() >= after_) StartRecords();
}

void SceneWriter::HandOver() {
  crew_.HandOver(chunk_count_ * sizeof(Waiting));
  chunk_ = reinterpret_cast<Waiting*>(crew_.Chunk());
  chunk_count_ = 0;
}

void SceneWriter::StartRecords() {
  tried_ = true;
  // Refused (no memory for the chunks or the texts, or no thread): a crew
  // of one, and refused again, formed in place.
  if (!(formers_wanted_ >= 2 && StartCrew(formers_wanted_)) && !StartCrew(1)) return;
  chunk_ = reinterpret_cast<Waiting*>(crew_.Chunk());
}

bool SceneWriter::StartCrew(unsigned formers) {
  const unsigned n = formers < Crew::kMostWorkers ? formers : Crew::kMostWorkers;
  // Alone, a former needs no text: it forms in the stream, with memo_.
  // Its three chunks: one it forms, one waiting, one being filled; more
  // formers have one each.
  return crew_.Start(n, n + 2, kChunk * sizeof(Waiting),
                     n == 1 ? 0 : kTextRoom + TextStream::kLineRoom, memory_, FormChunk, this,
                     "arbolith-form");
}

void SceneWriter::FormChunk(void* writer, unsigned worker, char* segments, std::size_t bytes,
                            Crew::Turn& turn) {
  SceneWriter* const w = static_cast<SceneWriter*>(writer);
  const Waiting* const chunk = reinterpret_cast<const Waiting*>(segments);
  const std::size_t count = bytes / sizeof(Waiting);
  if (w->crew_.Formers() == 0) {
    // Alone: every chunk is in turn as it comes.
    for (std::size_t i = 0; i < count; ++i) w->Form(w->memo_, chunk + i);
  } else {
    w->FormInTurn(w->crew_[worker], chunk, count, turn);
  }
  w->Noted();
}

void SceneWriter::FormInTurn(Former& f, const Waiting* chunk, std::size_t count, Crew::Turn& turn) {
  // Side by side with the other formers: as many records as the text
  // room surely holds, each given kLineRoom of it.
  std::size_t formed = 0;
  char* p = f.text;
  if (!crew_.Stopped()) {
    char* const last = f.text + kTextRoom;
    for (; formed < count && p <= last; ++formed) {
      if (chunk[formed].kind == kThirdCorner) {
        f.lengths[formed] = kNoRecord;
        continue;
      }
      char* const end = FormText(f.memo, p, chunk + formed);
      f.lengths[formed] = static_cast<std::uint16_t>(end - p);
      p = end;
    }
  }
  // In order: the text into the stream, then the rest of the chunk, if
  // any, formed in the stream itself.
  turn.Await();
  const char* text = f.text;
  for (std::size_t i = 0; i < formed && stream_.Writing(); ++i) {
    if (f.lengths[i] == kNoRecord) continue;
    char* const line = stream_.LineStart();
    std::memcpy(line, text, f.lengths[i]);
    text += f.lengths[i];
    stream_.EndLine(line + f.lengths[i]);
  }
  for (std::size_t i = formed; i < count; ++i) Form(f.memo, chunk + i);
  if (!stream_.Writing()) crew_.Stop();
}

void SceneWriter::FormWaiting() {
  for (unsigned i = 0; i < count_; ++i) {
    Form(memo_, waiting_ + i);
  }
  count_ = 0;
  Noted();
}

inline void SceneWriter::Form(NumberTextMemo& memo, const Waiting* w) {
  // A file that did not open, or refused a block, takes no more text: its
  // records need not be formed.
  if (!stream_.Writing() || w->kind == kThirdCorner) return;
  stream_.EndLine(FormText(memo, stream_.LineStart(), w));
}

void SceneWriter::Finish() {
  if (chunk_ != nullptr) {
    Flush();
    crew_.End(chunk_count_ * sizeof(Waiting));
    chunk_ = nullptr;
    chunk_count_ = 0;
  }
  FormWaiting();
  stream_.Write(kEnding);
  stream_.Close();
  Noted();
}

}  // namespace arbolith
