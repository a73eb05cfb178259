#include "model/obj_writer.h"

#include <cstring>

#include "model/number_text_memo.h"

namespace arbolith {
namespace {

char* PutText(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// v's digits.
char* PutDigits(char* out, std::uint64_t v) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

// " v".
char* PutIndex(char* out, std::uint64_t v) {
  *out++ = ' ';
  return PutDigits(out, v);
}

// The colours of the book turtle's palette that the material library
// holds: its steps, from a leaf's green at 1 to the yellow green of 16 and
// every index above.
constexpr unsigned kColourMaterials = 16;

// The texts " n" of one cylinder's vertex indices, first to first + n - 1
// (n at most kOffsets), or of its normals' after a "/" ("/n", so that a
// corner reads "v//n"): each is the text of its tens, " q" for q = first /
// 10 on, and one digit more. The tens are formed once, the indices written
// straight from them: a text formed by adding one to the one before
// stalled on each byte just stored (the processor cannot hand a wide load
// the narrow stores it waits on), a chain through the whole ring.
struct Indices {
  static constexpr std::size_t kCopy = 24;  // bytes moved a text: the lead and 20 digits fit
  static constexpr unsigned kOffsets = 2 * kMostSides;
  static constexpr unsigned kTens = (9 + kOffsets - 1) / 10 + 1;
  char tens[kTens][kCopy];
  unsigned length[kTens];  // of each text of tens, its lead counted
  unsigned digit;          // first % 10

  void Form(std::uint64_t first, char lead) {
    const std::uint64_t q = first / 10;
    digit = static_cast<unsigned>(first % 10);
    for (unsigned j = 0; j < kTens; ++j) {
      if (q + j == 0) {  // no tens: the digit alone
        length[j] = 1;
      } else {
        length[j] = static_cast<unsigned>(PutIndex(tens[j], q + j) - tens[j]);
      }
      tens[j][0] = lead;
    }
  }
  // The text of first + i, i below kOffsets, at out.
  char* Put(char* out, unsigned i) const {
    const unsigned d = digit + i;
    const unsigned j = d / 10;
    std::memcpy(out, tens[j], kCopy);  // the room holds the copy's spare bytes
    out[length[j]] = static_cast<char>('0' + d % 10);
    return out + length[j] + 1;
  }
};

// Bytes of room that each piece of a cylinder's text needs at most, each
// piece within ByteBatch::kRoom: a vertex line is at most 2 + 3 *
// (kMaxNumberText + 1) bytes, a normal's 3 + 3 * 10 (a unit vector's
// coordinates are at most "-1.000000"), a corner 1 + 20 + 2 + 20.
constexpr std::size_t kVertexLine = 2 + 3 * (kMaxNumberText + 1);
constexpr unsigned kVerticesAPiece = 24;
constexpr std::size_t kVerticesMost = kVerticesAPiece * kVertexLine + NumberTextMemo::kText;
constexpr std::size_t kNormalsMost = (kMostSides + 2) * 33 + NumberTextMemo::kText;
constexpr std::size_t kCorner = 43;
constexpr unsigned kSidesAPiece = 12;
constexpr std::size_t kSidesMost = kSidesAPiece * (2 + 4 * kCorner) + Indices::kCopy;
constexpr std::size_t kCapsMost = 2 * (2 + kMostSides * kCorner) + Indices::kCopy;
// And a whole cylinder's.
constexpr std::size_t kCylinderMost =
    (2 * kMostSides + kVerticesAPiece - 1) / kVerticesAPiece * kVerticesMost + kNormalsMost +
    (kMostSides + kSidesAPiece - 1) / kSidesAPiece * kSidesMost + kCapsMost;
static_assert(kVerticesMost <= ByteBatch::kRoom && kNormalsMost <= ByteBatch::kRoom &&
                  kSidesMost <= ByteBatch::kRoom && kCapsMost <= ByteBatch::kRoom,
              "each piece of a cylinder's text fits a batch's room");

// A value's six decimals, as the scene file writes it, but that a
// negative value too small for them is "0.000000", not "-0.000000".
char* PutNumber(NumberTextMemo& memo, char* out, float v) {
  char* const end = memo.Write(out, v);
  if (v < 0 && end - out == 9 && std::memcmp(out, "-0.000000", 9) == 0) {
    std::memmove(out, out + 1, 8);
    return end - 1;
  }
  return end;
}

// The lines `tag x y z` of n points, at out.
char* PutPoints(NumberTextMemo& memo, char* out, const char* tag, const MeshVertex* vertices,
                unsigned n, bool normals) {
  const std::size_t tag_length = std::strlen(tag);
  for (unsigned i = 0; i < n; ++i) {
    const Point& p = normals ? vertices[i].normal : vertices[i].position;
    std::memcpy(out, tag, tag_length);
    out += tag_length;
    out = PutNumber(memo, out, p.x);
    *out++ = ' ';
    out = PutNumber(memo, out, p.y);
    *out++ = ' ';
    out = PutNumber(memo, out, p.z);
    *out++ = '\n';
  }
  return out;
}

// The numbers in the file, from 1, of the first vertex and of the first
// normal that follow `cylinders` cylinders of `sides` sides and `triangles`
// triangles: a cylinder has 2 * sides vertices and sides + 2 normals, a
// triangle 3 vertices and 1 normal.
std::uint64_t FirstVertex(std::uint64_t cylinders, unsigned sides, std::uint64_t triangles) {
  return cylinders * 2 * sides + 3 * triangles + 1;
}
std::uint64_t FirstNormal(std::uint64_t cylinders, unsigned sides, std::uint64_t triangles) {
  return cylinders * (sides + 2) + triangles + 1;
}

// One cylinder's text, piece by piece, each at most its room's bytes:
// its 2 * sides vertices (the two rings' positions, which the caps share),
// its sides + 2 normals (those of the sides, the start cap's, the end
// cap's), and its faces.
class CylinderText {
 public:
  // first: the number of the cylinder in the file, from 0; triangles: the
  // book turtle's triangles before it.
  CylinderText(const MeshVertex* ring, unsigned sides, std::uint64_t first,
               std::uint64_t triangles)
      : ring_(ring), sides_(sides) {
    vertex_.Form(FirstVertex(first, sides, triangles), ' ');
    normal_.Form(FirstNormal(first, sides, triangles), '/');
  }
  unsigned Vertices() const { return 2 * sides_; }
  // Vertices `from` to from + n - 1, n at most kVerticesAPiece.
  char* PutVertices(NumberTextMemo& memo, char* out, unsigned from, unsigned n) const {
    return PutPoints(memo, out, "v ", ring_ + from, n, false);
  }
  char* PutNormals(NumberTextMemo& memo, char* out) const {
    out = PutPoints(memo, out, "vn ", ring_, sides_, true);
    out = PutPoints(memo, out, "vn ", ring_ + 2 * sides_, 1, true);
    return PutPoints(memo, out, "vn ", ring_ + 3 * sides_, 1, true);
  }
  // Sides `from` to from + n - 1, n at most kSidesAPiece: start ring k,
  // k + 1, end ring k + 1, k.
  char* PutSides(char* out, unsigned from, unsigned n) const {
    for (unsigned k = from; k < from + n; ++k) {
      const unsigned next = k + 1 == sides_ ? 0 : k + 1;
      *out++ = 'f';
      out = Corner(out, k, k);
      out = Corner(out, next, next);
      out = Corner(out, sides_ + next, next);
      out = Corner(out, sides_ + k, k);
      *out++ = '\n';
    }
    return out;
  }
  // Each piece of the text in turn: put(write) has write(out) put the
  // piece at out, which has the piece's room, and return its end.
  template <typename Put>
  void EachPiece(NumberTextMemo& memo, Put put) const {
    for (unsigned i = 0; i < Vertices(); i += kVerticesAPiece) {
      const unsigned n = Vertices() - i < kVerticesAPiece ? Vertices() - i : kVerticesAPiece;
      put([&](char* out) { return PutVertices(memo, out, i, n); });
    }
    put([&](char* out) { return PutNormals(memo, out); });
    for (unsigned k = 0; k < sides_; k += kSidesAPiece) {
      const unsigned n = sides_ - k < kSidesAPiece ? sides_ - k : kSidesAPiece;
      put([&](char* out) { return PutSides(out, k, n); });
    }
    put([&](char* out) { return PutCaps(out); });
  }
  // The end cap, along the axis, then the start cap, against it.
  char* PutCaps(char* out) const {
    *out++ = 'f';
    for (unsigned k = 0; k < sides_; ++k) out = Corner(out, sides_ + k, sides_ + 1);
    *out++ = '\n';
    *out++ = 'f';
    out = Corner(out, 0, sides_);
    for (unsigned k = sides_ - 1; k > 0; --k) out = Corner(out, k, sides_);
    *out++ = '\n';
    return out;
  }

 private:
  char* Corner(char* out, unsigned v, unsigned n) const {
    out = vertex_.Put(out, v);
    *out++ = '/';
    return normal_.Put(out, n);
  }
  const MeshVertex* ring_;
  unsigned sides_;
  Indices vertex_;  // of the rings' positions, 0 .. 2 sides - 1
  Indices normal_;  // of the sides' normals, 0 .. sides - 1, then the caps'
};

// One cylinder's whole text at out, which has kCylinderMost bytes of room.
char* PutCylinder(NumberTextMemo& memo, char* out, const MeshVertex* ring, unsigned sides,
                  std::uint64_t first) {
  // The crew forms chunks only before the first triangle.
  const CylinderText text(ring, sides, first, 0);
  text.EachPiece(memo, [&](auto write) { out = write(out); });
  return out;
}

}  // namespace

const char kMaterials[] =
    "# arbolith: the bark of the plant\n"
    "newmtl Bark\n"
    "Kd 0.300000 0.190000 0.100000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "# the colours of the book turtle's palette (Plant.inc's Arbolith_Colour)\n"
    "newmtl Colour1\n"
    "Kd 0.140000 0.420000 0.100000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour2\n"
    "Kd 0.166667 0.441333 0.102667\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour3\n"
    "Kd 0.193333 0.462667 0.105333\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour4\n"
    "Kd 0.220000 0.484000 0.108000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour5\n"
    "Kd 0.246667 0.505333 0.110667\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour6\n"
    "Kd 0.273333 0.526667 0.113333\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour7\n"
    "Kd 0.300000 0.548000 0.116000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour8\n"
    "Kd 0.326667 0.569333 0.118667\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour9\n"
    "Kd 0.353333 0.590667 0.121333\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour10\n"
    "Kd 0.380000 0.612000 0.124000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour11\n"
    "Kd 0.406667 0.633333 0.126667\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour12\n"
    "Kd 0.433333 0.654667 0.129333\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour13\n"
    "Kd 0.460000 0.676000 0.132000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour14\n"
    "Kd 0.486667 0.697333 0.134667\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour15\n"
    "Kd 0.513333 0.718667 0.137333\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n"
    "newmtl Colour16\n"
    "Kd 0.540000 0.740000 0.140000\n"
    "Ks 0.000000 0.000000 0.000000\n"
    "d 1.000000\n"
    "illum 1\n";

ObjWriter::ObjWriter(ByteSink& sink, std::uint64_t most, const MeshOptions& options, Memory& memory,
                     MeshThreads threads)
    : MeshWriter(ShapeFor(options, most), sink, memory, threads,
                 ChunkOf(ShapeFor(options, most).Sides())),
      sink_(sink),
      materials_(options.materials) {}

ObjWriter::~ObjWriter() { EndCrew(); }

bool ObjWriter::Begin() {
  if (!batch_.Ready()) return false;
  char* out = batch_.Room();
  out = PutText(out, "# arbolith: every segment a closed cylinder of");
  out = PutIndex(out, sides_);  // " 6"
  out = PutText(out, " sides, smooth, with flat caps; +y up, metres\n");
  batch_.Used(out);
  if (materials_ != nullptr) {
    // The name as given: at most a file name's bytes, in pieces of the room.
    batch_.Put("mtllib ", 7);
    batch_.Put(materials_, std::strlen(materials_));
    batch_.Put("\n", 1);
  }
  out = batch_.Room();
  out = PutText(out, "o Plant\n");
  if (materials_ != nullptr) out = PutText(out, "usemtl Bark\n");
  batch_.Used(out);
  return batch_.Good();
}

void ObjWriter::PutInPlace(const Point& start, const Point& end, float radius) {
  MeshVertex ring[4 * kMostSides];
  if (!rings_.Vertices(start, end, radius, ring)) {
    ++leftout_;
    return;
  }
  Keep(ring, kept_);
  ++kept_;
}

void ObjWriter::Keep(const MeshVertex* ring, std::uint64_t index) {
  const CylinderText text(ring, sides_, index, triangles_);
  text.EachPiece(memo_, [&](auto write) { batch_.Used(write(batch_.Room())); });
}

void ObjWriter::FormChunk(Former& f, const Segment* segments, std::size_t n,
                          std::uint64_t first) const {
  static_assert(kCylinderMost <= kFormSlack, "a cylinder's text fits the slack");
  char* const text = f.text;
  char* out = text;
  std::size_t i = 0;
  for (; i < n && static_cast<std::size_t>(out - text) < kFormRoom; ++i) {
    MeshVertex ring[4 * kMostSides];
    const Segment& s = segments[i];
    f.rings.Vertices(s.start, s.end, s.radius, ring);  // it holds: the drawing decided
    out = PutCylinder(f.memo, out, ring, sides_, first + i);
  }
  f.used = static_cast<std::size_t>(out - text);
  f.formed = i;
}

void ObjWriter::TakeChunk(Former& f, const Segment* segments, std::size_t n, std::uint64_t first) {
  batch_.Put(f.text, f.used);
  for (std::size_t i = f.formed; i < n; ++i) {
    MeshVertex ring[4 * kMostSides];
    rings_.Vertices(segments[i].start, segments[i].end, segments[i].radius, ring);
    Keep(ring, first + i);
  }
}

void ObjWriter::PutColour(unsigned colour) {
  InPlaceFromNow();
  if (materials_ == nullptr) return;
  char* out = batch_.Room();
  if (colour == 0) {
    out = PutText(out, "usemtl Bark\n");
  } else {
    out = PutText(out, "usemtl Colour");
    out = PutDigits(out, colour < kColourMaterials ? colour : kColourMaterials);
    *out++ = '\n';
  }
  batch_.Used(out);
}

// A triangle's text: three vertex lines, a normal's and a face of three
// corners.
static_assert(3 * kVertexLine + 33 + 2 + 3 * kCorner + NumberTextMemo::kText <= ByteBatch::kRoom,
              "a triangle's text fits a batch's room");

void ObjWriter::PutTriangle(const Point& a, const Point& b, const Point& c) {
  InPlaceFromNow();
  MeshVertex corners[3];
  if (!TriangleVertices(a, b, c, rings_.Shape(), corners)) {
    ++triangles_left_out_;
    return;
  }
  char* out = PutPoints(memo_, batch_.Room(), "v ", corners, 3, false);
  out = PutPoints(memo_, out, "vn ", corners, 1, true);
  const std::uint64_t first = FirstVertex(kept_, sides_, triangles_);
  const std::uint64_t normal = FirstNormal(kept_, sides_, triangles_);
  *out++ = 'f';
  for (std::uint64_t k = 0; k < 3; ++k) {
    out = PutIndex(out, first + k);
    *out++ = '/';
    *out++ = '/';
    out = PutDigits(out, normal);
  }
  *out++ = '\n';
  batch_.Used(out);
  ++triangles_;
}

bool ObjWriter::Finish() {
  EndCrew();
  if (!batch_.Ready()) {
    sink_.Close();
    return false;
  }
  if (kept_ == 0 && triangles_ == 0) {
    // A plant of none: its point at the origin, a mesh every reader takes.
    char* out = batch_.Room();
    out = PutText(out, "v 0.000000 0.000000 0.000000\np 1\n");
    batch_.Used(out);
  }
  const bool good = batch_.Send();
  return sink_.Close() && good;
}

}  // namespace arbolith
