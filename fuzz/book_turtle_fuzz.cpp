// Any word of the book's turtle, its parameters any doubles (NaNs,
// infinities, subnormals, the largest), drawn into the scene file's
// records and an .obj: nothing may crash, a colour is told only when it
// changes and is within the palette, a triangle never has two equal
// corners, the records are whole lines of the forms the file knows, and
// every face of the .obj names vertices and normals already written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/book_turtle.h"
#include "model/obj_writer.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "platform/bytes.h"

namespace {

class Keep final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    text.append(bytes, n);
    return true;
  }
  std::string text;
};

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool Same(const arbolith::Point& a, const arbolith::Point& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Checks what the turtle hands on, then hands it to the scene writer.
class Check final : public arbolith::SegmentSink, public arbolith::ShapeSink {
 public:
  Check(arbolith::SceneWriter& scene, arbolith::ObjWriter& obj) : scene_(scene), obj_(obj) {}
  void PutSegment(const arbolith::Point& a, const arbolith::Point& b, float r) override {
    scene_.PutSegment(a, b, r);
    obj_.PutSegment(a, b, r);
  }
  void PutColour(unsigned colour) override {
    if (colour >= arbolith::kColours) Fail("a colour past the palette");
    if (colour == colour_) Fail("a colour told twice");
    colour_ = colour;
    scene_.PutColour(colour);
    obj_.PutColour(colour);
  }
  void PutTriangle(const arbolith::Point& a, const arbolith::Point& b,
                   const arbolith::Point& c) override {
    if (Same(a, b) || Same(b, c) || Same(a, c)) Fail("a triangle with two equal corners");
    scene_.PutTriangle(a, b, c);
    obj_.PutTriangle(a, b, c);
  }

 private:
  arbolith::SceneWriter& scene_;
  arbolith::ObjWriter& obj_;
  unsigned colour_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char kLetters[] = "FfFf+-&^\\/|$[]!'{}.X";
  if (size < 9) return 0;
  arbolith::BookTurtleSettings settings;
  settings.has_delta = true;
  std::memcpy(&settings.delta, data, sizeof settings.delta);
  settings.has_tropism = (data[8] & 1) != 0;
  settings.tropism[0] = 0.3;
  settings.tropism[1] = -1;
  settings.elasticity = (data[8] >> 1) * 0.01;
  Keep file;
  arbolith::TextStream stream(&file);
  arbolith::SceneWriter scene(stream);
  scene.Begin(true);
  Keep mesh;
  arbolith::MeshOptions options;
  options.sides = 3;
  options.materials = "p.mtl";
  arbolith::ObjWriter obj(mesh, 1000, options);
  if (!obj.Begin()) Fail("the .obj did not begin");
  Check check(scene, obj);
  {
    arbolith::BookTurtle turtle(settings, check, &check);
    // Each module: a letter's byte, then its count's (0 to 2), then 8 bytes
    // a parameter.
    for (std::size_t at = 9; at + 2 <= size;) {
      arbolith::Module m;
      m.letter = kLetters[data[at] % (sizeof kLetters - 1)];
      const unsigned count = data[at + 1] % 3;
      at += 2;
      for (unsigned i = 0; i < count && at + 8 <= size; ++i, at += 8) {
        std::memcpy(&m.parameters[m.count++], data + at, 8);
      }
      turtle.PutModule(m);
    }
  }
  scene.Finish();
  if (!obj.Finish()) Fail("the .obj did not finish");
  // Every face of the .obj after its vertices and normals.
  unsigned long long vertices = 0, normals = 0;
  for (std::size_t at = 0, end; (end = mesh.text.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string line = mesh.text.substr(at, end - at);
    if (line.compare(0, 2, "v ") == 0) ++vertices;
    if (line.compare(0, 3, "vn ") == 0) ++normals;
    if (line.compare(0, 2, "f ") != 0) continue;
    for (const char* p = line.c_str() + 1; *p != '\0';) {
      char* next;
      const unsigned long long v = std::strtoull(p, &next, 10);
      if (next[0] != '/' || next[1] != '/') Fail(("a corner in " + line).c_str());
      const unsigned long long n = std::strtoull(next + 2, &next, 10);
      if (v == 0 || v > vertices || n == 0 || n > normals) Fail(("a face past " + line).c_str());
      p = next;
    }
  }
  // Every line after the palette a record of one of the two forms.
  const std::string& text = file.text;
  std::size_t at = arbolith::SceneWriter::kHeaderBytes + arbolith::SceneWriter::kPaletteBytes;
  if (text.size() < at + 1 || text.back() != '}') Fail("no header, palette or brace");
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = text.substr(at, end - at);
    const bool cylinder = line.compare(0, 15, "   cylinder { <") == 0;
    const bool triangle = line.compare(0, 15, "   triangle { <") == 0;
    if ((!cylinder && !triangle) || line.back() != '}') Fail(("a line " + line).c_str());
  }
  if (at != text.size() - 1) Fail("text after the last line");
  return 0;
}
