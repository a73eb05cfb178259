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
// block's entries (its primitive, and its accessor with six longest
// bounds), with room to spare.
constexpr unsigned long long kFixedRoom = 1024;
constexpr unsigned long long kBlockRoom = 160 + 6 * (kMaxExactText + 1);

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
  void Exact(float v) {
    Room(kMaxExactText);
    end_ = static_cast<std::size_t>(WriteExactText(buf_ + end_, v) - buf_);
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

GlbWriter::GlbWriter(ByteSink& sink, std::uint64_t most, Memory& memory, bool writer,
                     std::size_t batch)
    : MeshWriter(SidesFor(most), sink, memory, MeshThreads{0, writer, batch}, 0), sink_(sink) {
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

bool GlbWriter::Fits(std::uint64_t most) {
  const unsigned sides = SidesFor(most);
  const unsigned block = BlockOf(sides);
  if (most > kMostBytes) return false;  // keeps the products below from wrapping
  const std::uint64_t first = most < block ? most : block;
  const std::uint64_t bytes = kHead + RoomOf(BlocksFor(most, block)) + kBinHead +
                              most * 2 * sides * sizeof(Point) +
                              first * 3 * TrianglesOf(sides) * 2 + 2;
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
  static_assert(2 * kMostSides * sizeof(Point) <= ByteBatch::kRoom, "a ring fits the room");
  Point* const ring = reinterpret_cast<Point*>(out);  // 4-aligned: every part is
  Box b;
  if (!rings_.VerticesAndBounds(start, end, radius, sides_, ring, b.lo, b.hi)) {
    ++leftout_;
    return;
  }
  if (blocks_ == blocks_most_) {  // more than announced: the JSON has no room for them
    over_ = true;
    return;
  }
  // A block's bounds are those of its vertices taken one by one: a later
  // ring's bound replaces the block's only where it is less (or greater),
  // so of equal ones (-0 and 0) the first stays.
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
  batch_.Used(out + 2 * sides_ * sizeof(Point));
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
  const unsigned long long positions = kept_ * 2 * sides_ * sizeof(Point);
  // One block's indices, or the only block's when it is shorter.
  const std::uint64_t first = kept_ < block_ ? kept_ : block_;
  const unsigned per = 3 * TrianglesOf(sides_);
  const unsigned long long indices = first * per * 2;
  if (first > 0) {
    std::uint16_t corners[3 * (4 * kMostSides - 4)];
    CylinderTriangles(sides_, corners);
    for (std::uint64_t s = 0; s < first; ++s) {
      const auto base = static_cast<std::uint16_t>(s * 2 * sides_);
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
  good = good && Describe(positions, indices);
  return sink_.Close() && good;
}

bool GlbWriter::Describe(unsigned long long positions, unsigned long long indices) {
  const unsigned long long padded = (indices + 3) / 4 * 4;
  const unsigned long long json = kept_ > 0 ? room_ : room_ + kBinHead;
  const unsigned long long total = kHead + json + (kept_ > 0 ? kBinHead + positions + padded : 0);
  if (total > kMostBytes) return false;
  Rewriter j(sink_, batch_.Scratch(), batch_.Bytes(), kHead);
  j.Text("{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":");
  j.Number(sides_);
  j.Text(",\"segments\":");
  j.Number(kept_);
  j.Text(",\"leftOut\":");
  j.Number(leftout_);
  j.Text("}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Plant\"");
  if (kept_ > 0) {
    const std::uint64_t last = kept_ - (blocks_ - 1) * block_;  // segments of the last block
    const bool short_last = blocks_ > 1 && last != block_;
    const unsigned first_position = short_last ? 2 : 1;  // accessors before: the indices'
    j.Text(",\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[");
    for (std::uint64_t b = 0; b < blocks_; ++b) {
      j.Text(b == 0 ? "{\"attributes\":{\"POSITION\":" : ",{\"attributes\":{\"POSITION\":");
      j.Number(first_position + b);
      j.Text("},\"indices\":");
      j.Number(short_last && b + 1 == blocks_ ? 1 : 0);
      j.Text(",\"material\":0}");
    }
    // The bark of the viewing scene: its middle brown, in linear light.
    j.Text(
        "]}],\"materials\":[{\"name\":\"Bark\",\"pbrMetallicRoughness\":{"
        "\"baseColorFactor\":[0.3,0.19,0.1,1],\"metallicFactor\":0,\"roughnessFactor\":0.9}}],"
        "\"buffers\":[{\"byteLength\":");
    j.Number(positions + indices);
    j.Text("}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":");
    j.Number(positions);
    j.Text(",\"byteStride\":12,\"target\":34962},{\"buffer\":0,\"byteOffset\":");
    j.Number(positions);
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
    for (std::uint64_t b = 0; b < blocks_; ++b) {
      j.Text(",{\"bufferView\":0,\"byteOffset\":");
      j.Number(b * block_ * 2 * sides_ * sizeof(Point));
      j.Text(",\"componentType\":5126,\"count\":");
      j.Number((b + 1 == blocks_ ? last : block_) * 2 * sides_);
      j.Text(",\"type\":\"VEC3\",\"min\":");
      j.Point(boxes_[b].lo);
      j.Text(",\"max\":");
      j.Point(boxes_[b].hi);
      j.Text("}");
    }
    j.Text("]}");
  } else {
    j.Text("}]}");
  }
  const unsigned long long text = j.Written();
  if (text > json) return false;  // cannot happen: the room is an upper bound
  j.Spaces(json - text);
  if (kept_ > 0) {
    char bin[8];
    Put32(bin, static_cast<std::uint32_t>(positions + padded));
    Put32(bin + 4, kBinChunk);
    j.Flush();
    if (!sink_.Rewrite(kHead + json, bin, 8)) return false;
  }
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
