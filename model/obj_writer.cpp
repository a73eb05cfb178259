#include "model/obj_writer.h"

#include <cstring>

namespace arbolith {
namespace {

char* PutText(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

char* PutIndex(char* out, std::uint64_t v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  *out++ = ' ';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// The texts " n" of one cylinder's vertex indices, first to first + n - 1
// (n at most 24): each is the text of its tens, " q" for q = first / 10
// to q + 3, and one digit more. The tens are formed once, the indices
// written straight from them: a text formed by adding one to the one
// before stalled on each byte just stored (the processor cannot hand a
// wide load the narrow stores it waits on), a chain through the whole ring.
struct Indices {
  static constexpr std::size_t kCopy = 24;  // bytes moved a text: " " and 20 digits fit
  char tens[4][kCopy];
  unsigned length[4];  // of each text of tens, its space counted
  unsigned digit;      // first % 10

  void Form(std::uint64_t first) {
    const std::uint64_t q = first / 10;
    digit = static_cast<unsigned>(first % 10);
    for (unsigned j = 0; j < 4; ++j) {
      if (q + j == 0) {  // no tens: the digit alone
        tens[j][0] = ' ';
        length[j] = 1;
      } else {
        length[j] = static_cast<unsigned>(PutIndex(tens[j], q + j) - tens[j]);
      }
    }
  }
  // The text of first + i, i below 24, at out.
  char* Put(char* out, unsigned i) const {
    const unsigned d = digit + i;
    const unsigned j = d / 10;
    std::memcpy(out, tens[j], kCopy);  // the room holds the copy's spare bytes
    out[length[j]] = static_cast<char>('0' + d % 10);
    return out + length[j] + 1;
  }
};

// A vertex line is at most 2 + 3 * (kMaxNumberText + 1) bytes, a face line
// 1 + sides * 21.
constexpr std::size_t kVerticesMost = 2 * kMostSides * (2 + 3 * (kMaxNumberText + 1));
constexpr std::size_t kFacesMost = (kMostSides + 2) * (2 + kMostSides * 21) + Indices::kCopy;

// The "v" lines of a ring's n vertices, at out.
char* PutVertices(NumberTextMemo& memo, char* out, const Point* ring, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    *out++ = 'v';
    *out++ = ' ';
    out = memo.Write(out, ring[i].x);
    *out++ = ' ';
    out = memo.Write(out, ring[i].y);
    *out++ = ' ';
    out = memo.Write(out, ring[i].z);
    *out++ = '\n';
  }
  return out;
}

// The "f" lines of a cylinder of sides sides whose first vertex is number
// first, at out.
char* PutFaces(char* out, std::uint64_t first, unsigned sides) {
  Indices index;  // of the start ring, 0 .. sides - 1, then the end ring's
  index.Form(first);
  const unsigned top = sides;
  for (unsigned k = 0; k < sides; ++k) {
    const unsigned next = k + 1 == sides ? 0 : k + 1;
    *out++ = 'f';
    out = index.Put(out, k);
    out = index.Put(out, next);
    out = index.Put(out, top + next);
    out = index.Put(out, top + k);
    *out++ = '\n';
  }
  *out++ = 'f';
  for (unsigned k = 0; k < sides; ++k) out = index.Put(out, top + k);
  *out++ = '\n';
  *out++ = 'f';
  out = index.Put(out, 0);
  for (unsigned k = sides - 1; k > 0; --k) out = index.Put(out, k);
  *out++ = '\n';
  return out;
}

}  // namespace

ObjWriter::ObjWriter(ByteSink& sink, std::uint64_t most, Memory& memory, MeshThreads threads)
    : MeshWriter(SidesFor(most), sink, memory, threads, kChunk), sink_(sink) {}

ObjWriter::~ObjWriter() { EndCrew(); }

bool ObjWriter::Begin() {
  if (!batch_.Ready()) return false;
  char* out = batch_.Room();
  out = PutText(out, "# arbolith: every segment a closed cylinder of");
  out = PutIndex(out, sides_);  // " 6"
  out = PutText(out, " sides; +y up, metres\no Plant\n");
  batch_.Used(out);
  return batch_.Good();
}

void ObjWriter::PutInPlace(const Point& start, const Point& end, float radius) {
  Point ring[2 * kMostSides];
  if (!rings_.Vertices(start, end, radius, sides_, ring)) {
    ++leftout_;
    return;
  }
  Keep(ring, kept_);
  ++kept_;
}

void ObjWriter::Keep(const Point* ring, std::uint64_t index) {
  // One cylinder's vertices, then its faces, fit the room.
  static_assert(kVerticesMost <= ByteBatch::kRoom, "a cylinder's vertices fit a batch's room");
  static_assert(kFacesMost <= ByteBatch::kRoom, "a cylinder's faces fit a batch's room");
  const unsigned n = 2 * sides_;
  batch_.Used(PutVertices(memo_, batch_.Room(), ring, n));
  batch_.Used(PutFaces(batch_.Room(), index * n + 1, sides_));
}

void ObjWriter::FormChunk(Former& f, const Segment* segments, std::size_t n,
                          std::uint64_t first) const {
  static_assert(kVerticesMost + kFacesMost <= kFormSlack, "a cylinder's text fits the slack");
  const unsigned corners = 2 * sides_;
  char* const text = f.text;
  char* out = text;
  std::size_t i = 0;
  for (; i < n && static_cast<std::size_t>(out - text) < kFormRoom; ++i) {
    Point ring[2 * kMostSides];
    const Segment& s = segments[i];
    f.rings.Vertices(s.start, s.end, s.radius, sides_, ring);  // it holds: the drawing decided
    out = PutVertices(f.memo, out, ring, corners);
    out = PutFaces(out, (first + i) * corners + 1, sides_);
  }
  f.used = static_cast<std::size_t>(out - text);
  f.formed = i;
}

void ObjWriter::TakeChunk(Former& f, const Segment* segments, std::size_t n, std::uint64_t first) {
  batch_.Put(f.text, f.used);
  for (std::size_t i = f.formed; i < n; ++i) {
    Point ring[2 * kMostSides];
    rings_.Vertices(segments[i].start, segments[i].end, segments[i].radius, sides_, ring);
    Keep(ring, first + i);
  }
}

bool ObjWriter::Finish() {
  EndCrew();
  if (!batch_.Ready()) {
    sink_.Close();
    return false;
  }
  const bool good = batch_.Send();
  return sink_.Close() && good;
}

}  // namespace arbolith
