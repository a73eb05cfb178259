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
  static_assert((kMostSides + 2) * (2 + kMostSides * 21) <= ByteBatch::kRoom,
                "a cylinder's faces fit a batch's room");
  const std::uint64_t first = kept_ * n + 1;  // the start ring's first vertex
  const std::uint64_t top = first + sides_;   // the end ring's
  out = batch_.Room();
  for (unsigned k = 0; k < sides_; ++k) {
    const unsigned next = (k + 1) % sides_;
    *out++ = 'f';
    out = PutIndex(out, first + k);
    out = PutIndex(out, first + next);
    out = PutIndex(out, top + next);
    out = PutIndex(out, top + k);
    *out++ = '\n';
  }
  *out++ = 'f';
  for (unsigned k = 0; k < sides_; ++k) out = PutIndex(out, top + k);
  *out++ = '\n';
  *out++ = 'f';
  out = PutIndex(out, first);
  for (unsigned k = sides_ - 1; k > 0; --k) out = PutIndex(out, first + k);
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
