#include "model/glb_writer.h"

#include <cstring>

#include "model/exact_text.h"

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

void Put32(char* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Text formed in a buffer and written over the file's reserved head, in
// pieces, from offset on.
class Rewriter {
 public:
  Rewriter(ByteSink& sink, char* buf, std::size_t bytes, unsigned long long offset)
      : sink_(sink), buf_(buf), bytes_(bytes), offset_(offset) {}
  void Text(const char* t) {
    const std::size_t n = std::strlen(t);
    Room(n);
    std::memcpy(buf_ + end_, t, n);
    end_ += n;
  }
  void Number(unsigned long long v) {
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
  void Exact(float v) {
    Room(kMaxExactText);
    end_ = static_cast<std::size_t>(WriteExactText(buf_ + end_, v + 0.0f) - buf_);
  }
  void Point(const Point& p) {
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

}  // namespace

GlbWriter::GlbWriter(ByteSink& sink, std::uint64_t most, const MeshOptions& options, Memory& memory,
                     bool writer, std::size_t batch)
    : MeshWriter(ShapeFor(options, most), sink, memory, MeshThreads{0, writer, batch}, 0),
      sink_(sink) {
  block_ = BlockOf(sides_);
  blocks_most_ = BlocksFor(most, block_);
  room_ = RoomOf(blocks_most_);
  most_kept_ = blocks_most_ * block_;
}

GlbWriter::~GlbWriter() {
  EndCrew();
  memory_.Release(boxes_);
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
    box_.lo.x = b.lo.x < box_.lo.x ? b.lo.x : box_.lo.x;
    box_.lo.y = b.lo.y < box_.lo.y ? b.lo.y : box_.lo.y;
    box_.lo.z = b.lo.z < box_.lo.z ? b.lo.z : box_.lo.z;
    box_.hi.x = b.hi.x > box_.hi.x ? b.hi.x : box_.hi.x;
    box_.hi.y = b.hi.y > box_.hi.y ? b.hi.y : box_.hi.y;
    box_.hi.z = b.hi.z > box_.hi.z ? b.hi.z : box_.hi.z;
  }
  batch_.Used(out + VerticesOf(sides_) * kVertexBytes);
  ++kept_;
  if (++inblock_ == block_) EndBlock();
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
  const unsigned long long text = j.Written();
  if (text > json) return false;  // cannot happen: the room is an upper bound
  j.Spaces(json - text);
  char bin[8];
  Put32(bin, static_cast<std::uint32_t>(vertices + padded));
  Put32(bin + 4, kBinChunk);
  j.Flush();
  if (!sink_.Rewrite(kHead + json, bin, 8)) return false;
  if (!j.Flush()) return false;
  char head[kHead];
  Put32(head, kMagic);
  Put32(head + 4, 2);
  Put32(head + 8, static_cast<std::uint32_t>(total));
  Put32(head + 12, static_cast<std::uint32_t>(json));
  Put32(head + 16, kJsonChunk);
  return sink_.Rewrite(0, head, kHead);
}

}  // namespace arbolith
