#include "model/glb_writer.h"

#include <cstring>

#include "model/exact_text.h"
#include "numeric/inlining.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "a .glb's floats and integers are little-endian: they are copied as they lie in memory"
#endif

namespace arbolith {
namespace {

constexpr unsigned long long kHead = 12 + 8;  // the file's header and the JSON chunk's
constexpr unsigned long long kBinHead = 8;    // the binary chunk's header
// JSON bytes outside the blocks' entries, and an upper bound on one
// block's entries (its primitive, its position accessor with six longest
// bounds and its normal accessor), with room to spare.
constexpr unsigned long long kFixedRoom = 1024;
constexpr unsigned long long kBlockRoom = 320 + 6 * (kMaxExactText + 1);
// A vertex as the binary chunk holds it.
constexpr unsigned kVertexBytes = sizeof(MeshVertex);
static_assert(kVertexBytes == 24, "a vertex is six floats, unpadded");

constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

constexpr std::uint64_t kMostBytes = 0xFFFFFFFFull;  // a .glb's length is 32 bits

// The shapes layout's JSON: the materials' entries, and what a block adds
// at most: its position and normal accessors with their bounds, its two
// buffer views, and a primitive and an index accessor for each material.
constexpr unsigned long long kMaterialsRoom = 17 * 200;
constexpr unsigned long long kShapesBlockRoom = kBlockRoom + 2 * 110 + 17 * 300;

// The base colours of the materials, in linear light: the bark, then the
// palette's steps, the very numbers of the .obj's material library
// (kMaterials of model/obj_writer.h) and of Plant.inc's Arbolith_Colour.
const char* const kMaterialNames[] = {"Bark",     "Colour1",  "Colour2",  "Colour3",  "Colour4",
                                      "Colour5",  "Colour6",  "Colour7",  "Colour8",  "Colour9",
                                      "Colour10", "Colour11", "Colour12", "Colour13", "Colour14",
                                      "Colour15", "Colour16"};
const char* const kMaterialColours[] = {"0.3,0.19,0.1",
                                        "0.14,0.42,0.1",
                                        "0.166667,0.441333,0.102667",
                                        "0.193333,0.462667,0.105333",
                                        "0.22,0.484,0.108",
                                        "0.246667,0.505333,0.110667",
                                        "0.273333,0.526667,0.113333",
                                        "0.3,0.548,0.116",
                                        "0.326667,0.569333,0.118667",
                                        "0.353333,0.590667,0.121333",
                                        "0.38,0.612,0.124",
                                        "0.406667,0.633333,0.126667",
                                        "0.433333,0.654667,0.129333",
                                        "0.46,0.676,0.132",
                                        "0.486667,0.697333,0.134667",
                                        "0.513333,0.718667,0.137333",
                                        "0.54,0.74,0.14"};

std::uint64_t Saturated(std::uint64_t a, std::uint64_t b) {
  return a > ~b ? ~std::uint64_t{0} : a + b;
}
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > ~std::uint64_t{0} / b ? ~std::uint64_t{0} : a * b;
}

void Put32(char* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Text formed in a buffer and written over the file's reserved head, in
// pieces, from offset on. Its pieces are called once a file, from many
// places: kept out of line, so that the JSON's code does not widen the
// program that every run maps.
class Rewriter {
 public:
  Rewriter(ByteSink& sink, char* buf, std::size_t bytes, unsigned long long offset)
      : sink_(sink), buf_(buf), bytes_(bytes), offset_(offset) {}
  ARBOLITH_NOINLINE void Text(const char* t) {
    const std::size_t n = std::strlen(t);
    Room(n);
    std::memcpy(buf_ + end_, t, n);
    end_ += n;
  }
  ARBOLITH_NOINLINE void Number(unsigned long long v) {
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    Room(static_cast<std::size_t>(n));
    while (n > 0) buf_[end_++] = digits[--n];
  }
  // No -0: a mesh's text holds none (the positions have none either).
  ARBOLITH_NOINLINE void Exact(float v) {
    Room(kMaxExactText);
    end_ = static_cast<std::size_t>(WriteExactText(buf_ + end_, v + 0.0f) - buf_);
  }
  ARBOLITH_NOINLINE void Point(const Point& p) {
    Text("[");
    Exact(p.x);
    Text(",");
    Exact(p.y);
    Text(",");
    Exact(p.z);
    Text("]");
  }
  void Spaces(unsigned long long n) {
    while (n > 0) {
      Room(1);
      const std::size_t part = n < bytes_ - end_ ? static_cast<std::size_t>(n) : bytes_ - end_;
      std::memset(buf_ + end_, ' ', part);
      end_ += part;
      n -= part;
    }
  }
  // Bytes formed so far.
  unsigned long long Written() const { return start_ + end_; }
  bool Flush() {
    if (end_ > 0 && good_) good_ = sink_.Rewrite(offset_, buf_, end_);
    offset_ += end_;
    start_ += end_;
    end_ = 0;
    return good_;
  }

 private:
  void Room(std::size_t n) {
    if (end_ + n > bytes_) Flush();
  }
  ByteSink& sink_;
  char* buf_;
  std::size_t bytes_;
  unsigned long long offset_;
  unsigned long long start_ = 0;  // bytes flushed
  std::size_t end_ = 0;
  bool good_ = true;
};

std::uint64_t BlocksFor(std::uint64_t most, unsigned block) { return (most + block - 1) / block; }

// The JSON written so far padded out to its room, then the BIN chunk's
// head and the file's own, whose lengths only the end knows: json the
// JSON chunk's length, bin the BIN chunk's, total the file's.
bool EndHead(Rewriter& j, ByteSink& sink, unsigned long long json, unsigned long long bin,
             unsigned long long total) {
  const unsigned long long text = j.Written();
  if (text > json) return false;  // cannot happen: the room is an upper bound
  j.Spaces(json - text);
  char chunk[8];
  Put32(chunk, static_cast<std::uint32_t>(bin));
  Put32(chunk + 4, kBinChunk);
  j.Flush();
  if (!sink.Rewrite(kHead + json, chunk, 8)) return false;
  if (!j.Flush()) return false;
  char head[kHead];
  Put32(head, kMagic);
  Put32(head + 4, 2);
  Put32(head + 8, static_cast<std::uint32_t>(total));
  Put32(head + 12, static_cast<std::uint32_t>(json));
  Put32(head + 16, kJsonChunk);
  return sink.Rewrite(0, head, kHead);
}

}  // namespace

GlbWriter::GlbWriter(ByteSink& sink, std::uint64_t most, const MeshOptions& options, Memory& memory,
                     bool writer, std::size_t batch)
    : MeshWriter(ShapeFor(options, most), sink, memory, MeshThreads{0, writer, batch}, 0),
      sink_(sink) {
  block_ = BlockOf(sides_);
  most_segments_ = most;
  blocks_most_ = BlocksFor(most, block_);
  room_ = RoomOf(blocks_most_);
  most_kept_ = blocks_most_ * block_;
}

GlbWriter::~GlbWriter() {
  EndCrew();
  memory_.Release(boxes_);
  memory_.Release(shaped_);
  memory_.Release(items_);
}

std::uint64_t GlbWriter::ShapesBlocksFor(std::uint64_t segments, std::uint64_t triangles,
                                         unsigned sides) {
  const std::uint64_t vertices = Saturated(Times(segments, VerticesOf(sides)), Times(triangles, 3));
  if (vertices == 0) return 0;
  // Each block but the last holds more than 65,535 less a cylinder's
  // vertices; no file of 4 GiB holds more blocks than those of that many.
  const std::uint64_t least = 65536 - VerticesOf(sides);
  const std::uint64_t most = kMostBytes / (least * kVertexBytes) + 1;
  const std::uint64_t blocks = (vertices - 1) / least + 1;
  return blocks < most ? blocks : most;
}

unsigned long long GlbWriter::ShapesRoomOf(std::uint64_t blocks) {
  return (kFixedRoom + kMaterialsRoom + kShapesBlockRoom * blocks + 3) / 4 * 4;
}

bool GlbWriter::FitsShapes(std::uint64_t segments, std::uint64_t triangles,
                           const MeshOptions& options) {
  const unsigned sides = options.sides != 0 ? options.sides : SidesFor(segments);
  if (segments > kMostBytes || triangles > kMostBytes) return false;  // no product wraps
  const std::uint64_t blocks = ShapesBlocksFor(segments, triangles, sides);
  const std::uint64_t bytes =
      kHead + ShapesRoomOf(blocks) + kBinHead +
      segments * (VerticesOf(sides) * kVertexBytes + 3 * TrianglesOf(sides) * 2) +
      triangles * (3 * kVertexBytes + 3 * 2);
  return bytes <= kMostBytes;
}

bool GlbWriter::ExpectShapes(std::uint64_t triangles) {
  const std::uint64_t blocks = ShapesBlocksFor(most_segments_, triangles, sides_);
  // A record of shapes a block, and a few counts a block: the blocks a
  // file of 4 GiB holds are a few thousand at most.
  items_ = static_cast<std::uint8_t*>(memory_.Allocate(kMostItems));
  shaped_ = blocks == 0 ? nullptr
                        : static_cast<ShapesBlock*>(memory_.Allocate(
                              static_cast<std::size_t>(blocks) * sizeof(ShapesBlock)));
  if (items_ == nullptr || (blocks > 0 && shaped_ == nullptr)) {
    memory_.Release(items_);
    memory_.Release(shaped_);
    items_ = nullptr;
    shaped_ = nullptr;
    return false;
  }
  if (blocks > 0) std::memset(shaped_, 0, static_cast<std::size_t>(blocks) * sizeof(ShapesBlock));
  shapes_ = true;
  blocks_most_ = blocks;
  room_ = ShapesRoomOf(blocks);
  most_kept_ = ~std::uint64_t{0};
  return true;
}

unsigned long long GlbWriter::RoomOf(std::uint64_t blocks) {
  return (kFixedRoom + kBlockRoom * blocks + 3) / 4 * 4;  // the binary chunk starts 4-aligned
}

bool GlbWriter::Fits(std::uint64_t most, const MeshOptions& options) {
  const unsigned sides = options.sides != 0 ? options.sides : SidesFor(most);
  const unsigned block = BlockOf(sides);
  if (most > kMostBytes) return false;  // keeps the products below from wrapping
  const std::uint64_t first = most < block ? most : block;
  const std::uint64_t bytes = kHead + RoomOf(BlocksFor(most, block)) + kBinHead +
                              most * VerticesOf(sides) * kVertexBytes +
                              first * 3 * TrianglesOf(sides) * 2 + 2 + kVertexBytes;
  return bytes <= kMostBytes;
}

bool GlbWriter::Begin() {
  if (!batch_.Ready()) return false;
  if (blocks_most_ > 0) {
    // A .glb that fits 4 GiB holds a few thousand blocks: this fits any size_t.
    boxes_ =
        static_cast<Box*>(memory_.Allocate(static_cast<std::size_t>(blocks_most_) * sizeof(Box)));
    if (boxes_ == nullptr) return false;
  }
  batch_.Zeros(kHead + room_ + kBinHead);
  return batch_.Good();
}

void GlbWriter::PutInPlace(const Point& start, const Point& end, float radius) {
  if (shapes_) {
    MeshVertex ring[4 * kMostSides];
    Box b;
    if (!rings_.VerticesAndBounds(start, end, radius, ring, b.lo, b.hi)) {
      ++leftout_;
      return;
    }
    const unsigned indices = 3 * TrianglesOf(sides_);
    if (!Open(VerticesOf(sides_), indices)) return;
    Take(ring, VerticesOf(sides_), indices, b, false);
    ++kept_;
    return;
  }
  // Formed where the file's bytes go: the batch's room holds a ring, and
  // its bytes count only once Used() says so.
  char* const out = batch_.Room();
  static_assert(4 * kMostSides * kVertexBytes <= ByteBatch::kRoom, "a cylinder fits the room");
  MeshVertex* const ring = reinterpret_cast<MeshVertex*>(out);  // 4-aligned: every part is
  Box b;
  if (!rings_.VerticesAndBounds(start, end, radius, ring, b.lo, b.hi)) {
    ++leftout_;
    return;
  }
  if (blocks_ == blocks_most_) {  // more than announced: the JSON has no room for them
    over_ = true;
    return;
  }
  // A block's bounds are those of its positions taken one by one.
  if (inblock_ == 0) {
    box_ = b;
  } else {
    box_.Widen(b);
  }
  batch_.Used(out + VerticesOf(sides_) * kVertexBytes);
  ++kept_;
  if (++inblock_ == block_) EndBlock();
}

void GlbWriter::PutColour(unsigned colour) {
  material_ = colour < kMaterials ? colour : kMaterials - 1;
}

void GlbWriter::PutTriangle(const Point& a, const Point& b, const Point& c) {
  if (!shapes_) {  // the file has no room for shapes
    over_ = true;
    return;
  }
  MeshVertex corners[3];
  if (!TriangleVertices(a, b, c, rings_.Shape(), corners)) {
    ++triangles_left_out_;
    return;
  }
  Box box{corners[0].position, corners[0].position};
  for (const MeshVertex& v : corners) {
    const Point& p = v.position;
    box.lo.x = p.x < box.lo.x ? p.x : box.lo.x;
    box.lo.y = p.y < box.lo.y ? p.y : box.lo.y;
    box.lo.z = p.z < box.lo.z ? p.z : box.lo.z;
    box.hi.x = p.x > box.hi.x ? p.x : box.hi.x;
    box.hi.y = p.y > box.hi.y ? p.y : box.hi.y;
    box.hi.z = p.z > box.hi.z ? p.z : box.hi.z;
  }
  if (!Open(3, 3)) return;
  Take(corners, 3, 3, box, true);
  ++triangles_;
}

bool GlbWriter::Open(unsigned vertices, unsigned indices) {
  if (over_) return false;
  const unsigned filled = items_in_block_ == 0 ? 0 : shaped_[blocks_].vertices;
  if (items_in_block_ > 0 && filled + vertices > 65535) EndShapesBlock();
  if (items_in_block_ == 0 && blocks_ == blocks_most_) {
    over_ = true;  // more than announced: the JSON has no room for the block
    return false;
  }
  // The file so far, the block's indices still to come, the shape's bytes
  // and the padding of the last block's: within a .glb's 32-bit length.
  const unsigned long long after = kHead + room_ + kBinHead + bytes_ + pending_ +
                                   static_cast<unsigned long long>(vertices) * kVertexBytes +
                                   2ull * indices + 2;
  if (after > kMostBytes) {
    over_ = true;
    return false;
  }
  return true;
}

void GlbWriter::Take(const MeshVertex* vertices, unsigned n, unsigned indices, const Box& b,
                     bool triangle) {
  ShapesBlock& block = shaped_[blocks_];
  if (items_in_block_ == 0) {
    box_ = b;
  } else {
    box_.Widen(b);
  }
  char* const out = batch_.Room();
  std::memcpy(out, vertices, n * kVertexBytes);
  batch_.Used(out + n * kVertexBytes);
  bytes_ += n * kVertexBytes;
  items_[items_in_block_++] = static_cast<std::uint8_t>(material_ | (triangle ? 0x80u : 0u));
  block.vertices += n;
  block.indices[material_] += indices;
  pending_ += 2ull * indices;
  used_ |= 1u << material_;
  if (triangle) two_sided_ |= 1u << material_;
}

// The block's indices, material by material, each shape's from its first
// vertex in the block.
void GlbWriter::EndShapesBlock() {
  const ShapesBlock& block = shaped_[blocks_];
  std::uint16_t corners[3 * (4 * kMostSides - 4)];
  CylinderTriangles(sides_, corners);
  const unsigned per = 3 * TrianglesOf(sides_);
  for (unsigned m = 0; m < kMaterials; ++m) {
    if (block.indices[m] == 0) continue;
    unsigned base = 0;
    for (unsigned i = 0; i < items_in_block_; ++i) {
      const bool triangle = (items_[i] & 0x80u) != 0;
      if ((items_[i] & 0x7fu) == m) {
        char* out = batch_.Room();
        if (triangle) {
          for (unsigned k = 0; k < 3; ++k) {
            const auto v = static_cast<std::uint16_t>(base + k);
            std::memcpy(out + 2 * k, &v, 2);
          }
          batch_.Used(out + 6);
        } else {
          for (unsigned k = 0; k < per; ++k) {
            const auto v = static_cast<std::uint16_t>(corners[k] + base);
            std::memcpy(out + 2 * k, &v, 2);
          }
          batch_.Used(out + 2 * per);
        }
      }
      base += triangle ? 3 : VerticesOf(sides_);
    }
  }
  const unsigned long long padding = pending_ % 4;  // indices of 2 bytes: 0 or 2
  batch_.Zeros(padding);
  bytes_ += pending_ + padding;
  pending_ = 0;
  boxes_[blocks_++] = box_;
  items_in_block_ = 0;
}

void GlbWriter::EndBlock() {
  boxes_[blocks_++] = box_;
  inblock_ = 0;
}

bool GlbWriter::Finish() {
  EndCrew();
  if (!batch_.Ready() || (blocks_most_ > 0 && boxes_ == nullptr)) {
    sink_.Close();
    return false;
  }
  if (shapes_ && items_in_block_ > 0) EndShapesBlock();
  if (shapes_ && (kept_ > 0 || triangles_ > 0)) {
    bool good = batch_.Send() && !over_ && !abandoned_;
    good = good && DescribeShapes();
    return sink_.Close() && good;
  }
  if (inblock_ > 0) EndBlock();
  // A plant of none is its point at the origin: one position.
  const unsigned long long vertices = kept_ > 0 ? kept_ * VerticesOf(sides_) * kVertexBytes : 12;
  if (kept_ == 0) batch_.Zeros(12);
  // One block's indices, or the only block's when it is shorter.
  const std::uint64_t first = kept_ < block_ ? kept_ : block_;
  const unsigned per = 3 * TrianglesOf(sides_);
  const unsigned long long indices = first * per * 2;
  if (first > 0) {
    std::uint16_t corners[3 * (4 * kMostSides - 4)];
    CylinderTriangles(sides_, corners);
    for (std::uint64_t s = 0; s < first; ++s) {
      const auto base = static_cast<std::uint16_t>(s * VerticesOf(sides_));
      char* out = batch_.Room();
      for (unsigned i = 0; i < per; ++i) {
        const auto v = static_cast<std::uint16_t>(corners[i] + base);
        std::memcpy(out + 2 * i, &v, 2);
      }
      batch_.Used(out + 2 * per);
    }
    batch_.Zeros((4 - indices % 4) % 4);
  }
  // An abandoned file keeps the zeros of its head: it is never glTF.
  bool good = batch_.Send() && !over_ && !abandoned_;
  good = good && Describe(vertices, indices);
  return sink_.Close() && good;
}

bool GlbWriter::Describe(unsigned long long vertices, unsigned long long indices) {
  const unsigned long long padded = (indices + 3) / 4 * 4;
  const unsigned long long json = room_;
  const unsigned long long total = kHead + json + kBinHead + vertices + padded;
  if (total > kMostBytes) return false;
  Rewriter j(sink_, batch_.Scratch(), batch_.Bytes(), kHead);
  j.Text("{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":");
  j.Number(sides_);
  j.Text(",\"segments\":");
  j.Number(kept_);
  j.Text(",\"leftOut\":");
  j.Number(leftout_);
  j.Text(
      "}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Plant\","
      "\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[");
  // The bark of the viewing scene: its middle brown, in linear light.
  const char* const materials =
      "\"materials\":[{\"name\":\"Bark\",\"pbrMetallicRoughness\":{"
      "\"baseColorFactor\":[0.3,0.19,0.1,1],\"metallicFactor\":0,\"roughnessFactor\":0.9}}],";
  if (kept_ == 0) {
    j.Text("{\"attributes\":{\"POSITION\":0},\"mode\":0,\"material\":0}]}],");
    j.Text(materials);
    j.Text(
        "\"buffers\":[{\"byteLength\":12}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":12,"
        "\"target\":34962}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,"
        "\"count\":1,\"type\":\"VEC3\",\"min\":[0,0,0],\"max\":[0,0,0]}]}");
  } else {
    const std::uint64_t last = kept_ - (blocks_ - 1) * block_;  // segments of the last block
    const bool short_last = blocks_ > 1 && last != block_;
    const unsigned first_vertex = short_last ? 2 : 1;  // accessors before: the indices'
    for (std::uint64_t b = 0; b < blocks_; ++b) {
      j.Text(b == 0 ? "{\"attributes\":{\"POSITION\":" : ",{\"attributes\":{\"POSITION\":");
      j.Number(first_vertex + 2 * b);
      j.Text(",\"NORMAL\":");
      j.Number(first_vertex + 2 * b + 1);
      j.Text("},\"indices\":");
      j.Number(short_last && b + 1 == blocks_ ? 1 : 0);
      j.Text(",\"material\":0}");
    }
    j.Text("]}],");
    j.Text(materials);
    j.Text("\"buffers\":[{\"byteLength\":");
    j.Number(vertices + indices);
    j.Text("}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":");
    j.Number(vertices);
    j.Text(",\"byteStride\":24,\"target\":34962},{\"buffer\":0,\"byteOffset\":");
    j.Number(vertices);
    j.Text(",\"byteLength\":");
    j.Number(indices);
    j.Text(
        ",\"target\":34963}],\"accessors\":[{\"bufferView\":1,\"componentType\":5123,\"count\":");
    const std::uint64_t first = kept_ < block_ ? kept_ : block_;
    const unsigned per = 3 * TrianglesOf(sides_);
    j.Number(first * per);
    j.Text(",\"type\":\"SCALAR\"}");
    if (short_last) {
      j.Text(",{\"bufferView\":1,\"componentType\":5123,\"count\":");
      j.Number(last * per);
      j.Text(",\"type\":\"SCALAR\"}");
    }
    const unsigned long long block_bytes =
        static_cast<unsigned long long>(block_) * VerticesOf(sides_) * kVertexBytes;
    for (std::uint64_t b = 0; b < blocks_; ++b) {
      const std::uint64_t count = (b + 1 == blocks_ ? last : block_) * VerticesOf(sides_);
      j.Text(",{\"bufferView\":0,\"byteOffset\":");
      j.Number(b * block_bytes);
      j.Text(",\"componentType\":5126,\"count\":");
      j.Number(count);
      j.Text(",\"type\":\"VEC3\",\"min\":");
      j.Point(boxes_[b].lo);
      j.Text(",\"max\":");
      j.Point(boxes_[b].hi);
      j.Text("},{\"bufferView\":0,\"byteOffset\":");
      j.Number(b * block_bytes + 12);
      j.Text(",\"componentType\":5126,\"count\":");
      j.Number(count);
      j.Text(",\"type\":\"VEC3\"}");
    }
    j.Text("]}");
  }
  return EndHead(j, sink_, json, vertices + padded, total);
}

bool GlbWriter::DescribeShapes() {
  const unsigned long long json = room_;
  const unsigned long long total = kHead + json + kBinHead + bytes_;
  if (total > kMostBytes) return false;  // cannot happen: Open() kept within it
  // Each material's number among those the file holds, in colour order.
  unsigned number[kMaterials];
  unsigned materials = 0;
  for (unsigned m = 0; m < kMaterials; ++m) {
    if ((used_ >> m & 1u) != 0) number[m] = materials++;
  }
  Rewriter j(sink_, batch_.Scratch(), batch_.Bytes(), kHead);
  j.Text("{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":");
  j.Number(sides_);
  j.Text(",\"segments\":");
  j.Number(kept_);
  j.Text(",\"leftOut\":");
  j.Number(leftout_);
  j.Text(",\"triangles\":");
  j.Number(triangles_);
  j.Text(",\"trianglesLeftOut\":");
  j.Number(triangles_left_out_);
  j.Text(
      "}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Plant\","
      "\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[");
  // Block b's accessors: its positions, its normals, then one of indices
  // for each material it uses.
  unsigned long long accessor = 0;
  bool first = true;
  for (std::uint64_t b = 0; b < blocks_; ++b) {
    unsigned long long index = accessor + 2;
    for (unsigned m = 0; m < kMaterials; ++m) {
      if (shaped_[b].indices[m] == 0) continue;
      j.Text(first ? "{\"attributes\":{\"POSITION\":" : ",{\"attributes\":{\"POSITION\":");
      first = false;
      j.Number(accessor);
      j.Text(",\"NORMAL\":");
      j.Number(accessor + 1);
      j.Text("},\"indices\":");
      j.Number(index++);
      j.Text(",\"material\":");
      j.Number(number[m]);
      j.Text("}");
    }
    accessor = index;
  }
  j.Text("]}],\"materials\":[");
  first = true;
  for (unsigned m = 0; m < kMaterials; ++m) {
    if ((used_ >> m & 1u) == 0) continue;
    j.Text(first ? "{\"name\":\"" : ",{\"name\":\"");
    first = false;
    j.Text(kMaterialNames[m]);
    j.Text("\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[");
    j.Text(kMaterialColours[m]);
    j.Text(",1],\"metallicFactor\":0,\"roughnessFactor\":0.9}");
    if ((two_sided_ >> m & 1u) != 0) j.Text(",\"doubleSided\":true");
    j.Text("}");
  }
  j.Text("],\"buffers\":[{\"byteLength\":");
  j.Number(bytes_);
  j.Text("}],\"bufferViews\":[");
  unsigned long long offset = 0;
  for (std::uint64_t b = 0; b < blocks_; ++b) {
    const unsigned long long vertices = 1ull * shaped_[b].vertices * kVertexBytes;
    unsigned long long indices = 0;
    for (unsigned m = 0; m < kMaterials; ++m) indices += 2ull * shaped_[b].indices[m];
    j.Text(b == 0 ? "{\"buffer\":0,\"byteOffset\":" : ",{\"buffer\":0,\"byteOffset\":");
    j.Number(offset);
    j.Text(",\"byteLength\":");
    j.Number(vertices);
    j.Text(",\"byteStride\":24,\"target\":34962},{\"buffer\":0,\"byteOffset\":");
    j.Number(offset + vertices);
    j.Text(",\"byteLength\":");
    j.Number(indices);
    j.Text(",\"target\":34963}");
    offset += vertices + (indices + 3) / 4 * 4;
  }
  j.Text("],\"accessors\":[");
  for (std::uint64_t b = 0; b < blocks_; ++b) {
    j.Text(b == 0 ? "{\"bufferView\":" : ",{\"bufferView\":");
    j.Number(2 * b);
    j.Text(",\"byteOffset\":0,\"componentType\":5126,\"count\":");
    j.Number(shaped_[b].vertices);
    j.Text(",\"type\":\"VEC3\",\"min\":");
    j.Point(boxes_[b].lo);
    j.Text(",\"max\":");
    j.Point(boxes_[b].hi);
    j.Text("},{\"bufferView\":");
    j.Number(2 * b);
    j.Text(",\"byteOffset\":12,\"componentType\":5126,\"count\":");
    j.Number(shaped_[b].vertices);
    j.Text(",\"type\":\"VEC3\"}");
    unsigned long long at = 0;
    for (unsigned m = 0; m < kMaterials; ++m) {
      const std::uint32_t n = shaped_[b].indices[m];
      if (n == 0) continue;
      j.Text(",{\"bufferView\":");
      j.Number(2 * b + 1);
      j.Text(",\"byteOffset\":");
      j.Number(at);
      j.Text(",\"componentType\":5123,\"count\":");
      j.Number(n);
      j.Text(",\"type\":\"SCALAR\"}");
      at += 2ull * n;
    }
  }
  j.Text("]}");
  return EndHead(j, sink_, json, bytes_, total);
}

}  // namespace arbolith
