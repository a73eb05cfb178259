#include "model/scenewriter.h"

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

void SceneWriter::segment(const Point& start, const Point& end, float radius) {
  waiting_[count_++] = Waiting{start, end, radius};
  if (count_ == kGroup) formwaiting();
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
  formwaiting();
  stream_.write("}");
  stream_.close();
}

}  // namespace arbolith
