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

// The texts " n" of one cylinder's vertex indices, from first on: the first
// formed digit by digit, each next one by adding one to the one before, as
// a hand would, which costs a fraction of forming it anew.
struct Indices {
  static constexpr std::size_t kCopy = 24;  // bytes moved a text: " " and 20 digits fit
  char text[2 * kMostSides][kCopy];
  unsigned length[2 * kMostSides];

  void Form(std::uint64_t first, unsigned n) {
    length[0] = static_cast<unsigned>(PutIndex(text[0], first) - text[0]);
    for (unsigned i = 1; i < n; ++i) {
      std::memcpy(text[i], text[i - 1], kCopy);
      unsigned len = length[i - 1];
      unsigned d = len - 1;
      while (d > 0 && text[i][d] == '9') text[i][d--] = '0';
      if (d > 0) {
        ++text[i][d];
      } else {  // all nines: one digit more
        text[i][1] = '1';
        text[i][len++] = '0';
      }
      length[i] = len;
    }
  }
  char* Put(char* out, unsigned i) const {
    std::memcpy(out, text[i], kCopy);  // the room holds the copy's spare bytes
    return out + length[i];
  }
};

}  // namespace

ObjWriter::ObjWriter(ByteSink& sink, std::uint64_t most, Memory& memory)
    : MeshWriter(SidesFor(most)), sink_(sink), batch_(sink, memory) {}

bool ObjWriter::Begin() {
  if (!batch_.Ready()) return false;
  char* out = batch_.Room();
  out = PutText(out, "# arbolith: every segment a closed cylinder of");
  out = PutIndex(out, sides_);  // " 6"
  out = PutText(out, " sides; +y up, metres\no Plant\n");
  batch_.Used(out);
  return batch_.Good();
}

void ObjWriter::PutSegment(const Point& start, const Point& end, float radius) {
  Point ring[2 * kMostSides];
  if (!CylinderVertices(start, end, radius, sides_, ring)) {
    ++leftout_;
    return;
  }
  const unsigned n = 2 * sides_;
  // A vertex line is at most 2 + 3 * (kMaxNumberText + 1) bytes, a face line
  // 1 + sides * 21: one cylinder's vertices, then its faces, fit the room.
  static_assert(2 * kMostSides * (2 + 3 * (kMaxNumberText + 1)) <= ByteBatch::kRoom,
                "a cylinder's vertices fit a batch's room");
  char* out = batch_.Room();
  for (unsigned i = 0; i < n; ++i) {
    *out++ = 'v';
    *out++ = ' ';
    out = memo_.Write(out, ring[i].x);
    *out++ = ' ';
    out = memo_.Write(out, ring[i].y);
    *out++ = ' ';
    out = memo_.Write(out, ring[i].z);
    *out++ = '\n';
  }
  batch_.Used(out);
  static_assert((kMostSides + 2) * (2 + kMostSides * 21) + Indices::kCopy <= ByteBatch::kRoom,
                "a cylinder's faces fit a batch's room");
  Indices index;  // of the start ring, 0 .. sides - 1, then the end ring's
  index.Form(kept_ * n + 1, n);
  const unsigned top = sides_;
  out = batch_.Room();
  for (unsigned k = 0; k < sides_; ++k) {
    const unsigned next = k + 1 == sides_ ? 0 : k + 1;
    *out++ = 'f';
    out = index.Put(out, k);
    out = index.Put(out, next);
    out = index.Put(out, top + next);
    out = index.Put(out, top + k);
    *out++ = '\n';
  }
  *out++ = 'f';
  for (unsigned k = 0; k < sides_; ++k) out = index.Put(out, top + k);
  *out++ = '\n';
  *out++ = 'f';
  out = index.Put(out, 0);
  for (unsigned k = sides_ - 1; k > 0; --k) out = index.Put(out, k);
  *out++ = '\n';
  batch_.Used(out);
  ++kept_;
}

bool ObjWriter::Finish() {
  if (!batch_.Ready()) {
    sink_.Close();
    return false;
  }
  const bool good = batch_.Send();
  return sink_.Close() && good;
}

}  // namespace arbolith
