// The mesh files: the exact text of their bounds, the cylinder of one
// segment, the .glb's layout read back field by field, and the .obj's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/cylinder.h"
#include "model/exact_text.h"
#include "model/glb_writer.h"
#include "model/obj_writer.h"
#include "numeric/primitives.h"
#include "tests/support.h"

namespace {

using arbolith::CylinderVertices;
using arbolith::GlbWriter;
using arbolith::ObjWriter;
using arbolith::Point;

std::string Exact(float v) {
  char buf[arbolith::kMaxExactText + 8];
  return std::string(buf, arbolith::WriteExactText(buf, v));
}

// A file in memory that can be written over, as a regular file can.
class SeekableSink final : public arbolith::ByteSink {
 public:
  explicit SeekableSink(std::size_t room = std::string::npos) : room_(room) {}
  bool Put(const char* bytes, std::size_t n) override {
    if (text.size() + n > room_) return false;
    text.append(bytes, n);
    ++puts;
    return true;
  }
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override {
    if (!seekable_ || offset + n > text.size()) return false;
    text.replace(static_cast<std::size_t>(offset), n, bytes, n);
    return true;
  }
  bool Seekable() const override { return seekable_; }
  bool Close() override {
    ++closes;
    return true;
  }
  std::string text;
  int puts = 0;
  int closes = 0;
  bool seekable_ = true;

 private:
  std::size_t room_;
};

struct ExactCase {
  std::uint32_t bits;
  const char* text;
};

TEST(ExactText, EveryDigitOfTheFloat) {
  const ExactCase cases[] = {
      {0x00000000, "0"},
      {0x80000000, "-0"},
      {0x3f800000, "1"},
      {0x41200000, "10"},
      {0xc0a00000, "-5"},
      {0x3f000000, "0.5"},
      {0x3c000000, "0.0078125"},
      {0x3dcccccd, "0.100000001490116119384765625"},
      {0xc2f60042, "-123.0005035400390625"},
      {0x4b800000, "16777216"},
      {0x7f7fffff, "340282346638528859811704183484516925440"},
      {0x00000001,
       "0.000000000000000000000000000000000000000000001401298464324817070923729583289916131280"
       "26194187651577175706828388979108268586060148663818836212158203125"},
  };
  for (const ExactCase& c : cases) {
    const float v = arbolith::FloatFromBits(c.bits);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Exact(v), c.text);
  }
  EXPECT_EQ(Exact(arbolith::FloatFromBits(0x80000001)).size(), arbolith::kMaxExactText);
}

TEST(ExactText, ParsesBackToTheVeryFloatWithNoTrailingZero) {
  std::mt19937 rng(28);
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t bits = rng();
    if (((bits >> 23) & 0xff) == 0xff) continue;  // not finite
    const float v = arbolith::FloatFromBits(bits);
    const std::string text = Exact(v);
    ASSERT_LE(text.size(), arbolith::kMaxExactText);
    // The exact value is a double too: a correct parse returns it unrounded.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), static_cast<double>(v)) << text;
    if (text.find('.') != std::string::npos) {
      ASSERT_NE(text.back(), '0') << text;
    }
  }
}

double Dot(double ax, double ay, double az, double bx, double by, double bz) {
  return ax * bx + ay * by + az * bz;
}

using arbolith::CylinderShape;
using arbolith::MeshVertex;

// The side counts the tests try: the two the plants get unasked, those of
// the exact table (3, 4), odd ones of the reduced angle, and the most.
const unsigned kSideCounts[] = {6, 12, 3, 4, 5, 7, 8, 9, 24};

// Every triangle faces away from the axis (sides) or along it (caps), and
// its corners' normals lean the way it faces.
void ExpectOutward(const MeshVertex* v, unsigned sides, const Point& s, const Point& e,
                   double scale) {
  std::vector<std::uint16_t> corners(3 * arbolith::TrianglesOf(sides));
  arbolith::CylinderTriangles(sides, corners.data());
  const double cx = (s.x + e.x) / 2.0 * scale, cy = (s.y + e.y) / 2.0 * scale,
               cz = -(s.z + e.z) / 2.0 * scale;
  for (std::size_t t = 0; t < corners.size(); t += 3) {
    const Point& a = v[corners[t]].position;
    const Point& b = v[corners[t + 1]].position;
    const Point& c = v[corners[t + 2]].position;
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double mx = (a.x + b.x + c.x) / 3 - cx, my = (a.y + b.y + c.y) / 3 - cy,
                 mz = (a.z + b.z + c.z) / 3 - cz;
    EXPECT_GT(Dot(nx, ny, nz, mx, my, mz), 0) << "triangle " << t / 3;
    for (int k = 0; k < 3; ++k) {
      const Point& n = v[corners[t + k]].normal;
      EXPECT_GT(Dot(nx, ny, nz, n.x, n.y, n.z), 0) << "triangle " << t / 3 << ", corner " << k;
    }
  }
}

bool NoNegativeZero(const Point& p) {
  return !(p.x == 0 && std::signbit(p.x)) && !(p.y == 0 && std::signbit(p.y)) &&
         !(p.z == 0 && std::signbit(p.z));
}

// The four rings: positions at the radius (scaled) about both ends, the
// caps' the same as the rings', the sides' normals unit and across the
// axis, pointing out to their vertex; the caps' along and against it.
TEST(Cylinder, RingsOfTheRadiusAroundBothEndsWithZMirrored) {
  struct Case {
    Point start, end;
    float radius;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 10, 0}, 2},
      {{0, 0, 0}, {0, 0, 10}, 1},        // along z: the mirrored end is at z = -10
      {{1, 2, 3}, {-5, 18.660254f, 7}, 0.5f},
      {{-3, 4, 1e-3f}, {-3, 4, 2e-3f}, 1e-4f},
      {{0, 0, 0}, {1e30f, -1e30f, 1e30f}, 1e29f},
      {{0, 0, 0}, {0, 10, 0}, -2},       // a negative radius: the same ring turned half round
  };
  for (const double scale : {1.0, 0.01, 3.5}) {
    for (unsigned sides : kSideCounts) {
      const CylinderShape shape(sides, scale);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << sides << " sides, scale " << scale << ", end " << c.end.x
                                        << "," << c.end.y << "," << c.end.z);
        MeshVertex v[4 * arbolith::kMostSides];
        ASSERT_TRUE(CylinderVertices(c.start, c.end, c.radius, shape, v));
        const double ax = c.end.x - c.start.x, ay = c.end.y - c.start.y,
                     az = -(static_cast<double>(c.end.z) - c.start.z);
        const double length = std::sqrt(ax * ax + ay * ay + az * az);
        const double r = std::fabs(c.radius) * scale;
        for (unsigned k = 0; k < 2 * sides; ++k) {
          const Point& o = k < sides ? c.start : c.end;
          const Point& p = v[k].position;
          const double dx = p.x - o.x * scale, dy = p.y - o.y * scale, dz = p.z + o.z * scale;
          const double near = r * 1e-6 + (std::fabs(o.x) + std::fabs(o.z)) * scale * 1e-7;
          EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), r, near);
          EXPECT_NEAR(Dot(dx, dy, dz, ax, ay, az) / length, 0, near + length * scale * 1e-7);
          // The side's normal: unit, across the axis, toward its vertex.
          const Point& n = v[k].normal;
          EXPECT_NEAR(Dot(n.x, n.y, n.z, n.x, n.y, n.z), 1, 1e-6);
          EXPECT_NEAR(Dot(n.x, n.y, n.z, ax, ay, az) / length, 0, 1e-6);
          EXPECT_NEAR(Dot(n.x, n.y, n.z, dx, dy, dz), r, near + r * 1e-6);
          // The cap's vertex: the same position, the axis for its normal.
          const MeshVertex& cap = v[2 * sides + k];  // the start cap's, then the end cap's
          EXPECT_EQ(std::memcmp(&cap.position, &p, sizeof p), 0);
          const double along = k < sides ? -1 : 1;
          EXPECT_NEAR(cap.normal.x, along * ax / length, 1e-7);
          EXPECT_NEAR(cap.normal.y, along * ay / length, 1e-7);
          EXPECT_NEAR(cap.normal.z, along * az / length, 1e-7);
        }
        for (unsigned k = 0; k < 4 * sides; ++k) {
          EXPECT_TRUE(NoNegativeZero(v[k].position) && NoNegativeZero(v[k].normal)) << k;
        }
        if (c.radius > 0) ExpectOutward(v, sides, c.start, c.end, scale);
      }
    }
  }
}

TEST(Cylinder, ExactVerticesOfTheFirstSegment) {
  MeshVertex v[4 * arbolith::kFewSides];
  ASSERT_TRUE(CylinderVertices({0, 0, 0}, {0, 10, 0}, 2, CylinderShape(arbolith::kFewSides, 1), v));
  // Axis +y: u = a x (1,0,0) / |.| = (0,0,-1), v = a x u / |a| = (-1,0,0).
  const float h = static_cast<float>(0.86602540378443864676);
  const Point normal[6] = {{0, 0, -1}, {-h, 0, -0.5f}, {-h, 0, 0.5f},
                           {0, 0, 1},  {h, 0, 0.5f},   {h, 0, -0.5f}};
  const float h2 = static_cast<float>(2 * 0.86602540378443864676);
  const Point ring[6] = {{0, 0, -2}, {-h2, 0, -1}, {-h2, 0, 1}, {0, 0, 2}, {h2, 0, 1}, {h2, 0, -1}};
  const auto same = [](const Point& a, const Point& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const Point top{ring[k].x, 10, ring[k].z};
    EXPECT_TRUE(same(v[k].position, ring[k]));
    EXPECT_TRUE(same(v[k].normal, normal[k]));
    EXPECT_TRUE(same(v[6 + k].position, top));
    EXPECT_TRUE(same(v[6 + k].normal, normal[k]));
    EXPECT_TRUE(same(v[12 + k].position, ring[k]));
    EXPECT_TRUE(same(v[12 + k].normal, Point{0, -1, 0}));
    EXPECT_TRUE(same(v[18 + k].position, top));
    EXPECT_TRUE(same(v[18 + k].normal, Point{0, 1, 0}));
  }
}

// Where the sides do not divide a twelfth of a turn, the ring's points are
// the sine and cosine of the reduced angle, with the quarter turns' exact
// symmetries: 8 sides meet the axes exactly and keep cos 45 = sin 45.
TEST(Cylinder, TheRingOfAnySidesHasTheQuarterTurnsSymmetries) {
  const CylinderShape eight(8, 1);
  const double c45 = eight.Cos(1);
  EXPECT_EQ(eight.Sin(1), c45);
  EXPECT_NEAR(c45, std::sqrt(0.5), 1e-16);
  const double expected[8][2] = {{1, 0},  {c45, c45},   {0, 1},  {-c45, c45},
                                 {-1, 0}, {-c45, -c45}, {0, -1}, {c45, -c45}};
  for (unsigned k = 0; k < 8; ++k) {
    EXPECT_EQ(eight.Cos(k), expected[k][0]) << k;
    EXPECT_EQ(eight.Sin(k), expected[k][1]) << k;
    EXPECT_FALSE(std::signbit(eight.Cos(k)) && eight.Cos(k) == 0) << k;
    EXPECT_FALSE(std::signbit(eight.Sin(k)) && eight.Sin(k) == 0) << k;
  }
  for (unsigned sides = arbolith::kLeastSides; sides <= arbolith::kMostSides; ++sides) {
    const CylinderShape shape(sides, 1);
    for (unsigned k = 0; k < sides; ++k) {
      // In doubles: where long double is a double (-mlong-double-64) the
      // C library's long double functions read another format. The turn's
      // own rounding, a few ulps of 2 pi, bounds the tolerance.
      const double turn = 2 * 3.14159265358979323846 * k / sides;
      EXPECT_NEAR(shape.Cos(k), std::cos(turn), 4e-15) << sides << " sides, " << k;
      EXPECT_NEAR(shape.Sin(k), std::sin(turn), 4e-15) << sides << " sides, " << k;
    }
  }
}

TEST(Cylinder, SegmentsNoMeshCanHoldAreLeftOut) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* why;
    Point start, end;
    float radius;
    double scale;
  };
  const Case cases[] = {
      {"equal ends (L0)", {1, 2, 3}, {1, 2, 3}, 2, 1},
      {"a radius of 0 (R0)", {0, 0, 0}, {0, 10, 0}, 0, 1},
      {"a radius of -0", {0, 0, 0}, {0, 10, 0}, -0.0f, 1},
      {"an infinite end", {0, 0, 0}, {0, inf, 0}, 2, 1},
      {"an infinite start", {-inf, 0, 0}, {0, 1, 0}, 2, 1},
      {"a NaN end", {0, 0, 0}, {0, 10, nan}, 2, 1},
      {"an infinite radius", {0, 0, 0}, {0, 10, 0}, inf, 1},
      {"a NaN radius", {0, 0, 0}, {0, 10, 0}, -nan, 1},
      {"a vertex past the float range", {0, FLT_MAX, 0}, {FLT_MAX, FLT_MAX, 0}, 1e38f, 1},
      {"an end scaled past it", {0, 0, 0}, {0, 1e36f, 0}, 2, 1000000},
      {"a radius the floats at its ends cannot show", {100, 200, 300}, {110, 200, 300}, 1e-10f,
       0.01},
      {"the least radius scaled to nothing", {0, 0, 0}, {0, 10, 0}, 0x1p-149f, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    MeshVertex v[4 * arbolith::kMostSides];
    EXPECT_FALSE(
        CylinderVertices(c.start, c.end, c.radius, CylinderShape(arbolith::kFewSides, c.scale), v));
    EXPECT_FALSE(arbolith::CylinderHolds(c.start, c.end, c.radius,
                                         CylinderShape(arbolith::kFewSides, c.scale)));
  }
}

TEST(Cylinder, SidesByThePlantsSizeUnlessAsked) {
  EXPECT_EQ(arbolith::SidesFor(0), 12u);
  EXPECT_EQ(arbolith::SidesFor(65536), 12u);
  EXPECT_EQ(arbolith::SidesFor(65537), 6u);
  arbolith::MeshOptions asked;
  asked.sides = 5;
  EXPECT_EQ(arbolith::ShapeFor(asked, 10).Sides(), 5u);
  EXPECT_EQ(arbolith::ShapeFor(asked, 1000000).Sides(), 5u);
  EXPECT_EQ(arbolith::ShapeFor(arbolith::MeshOptions(), 1000000).Sides(), 6u);
  EXPECT_EQ(arbolith::ShapeFor(arbolith::MeshOptions(), 10).Scale(), 0.01);
}

// The .glb read back.
std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

struct Glb {
  std::string json;  // trailing spaces cut
  std::string bin;
};

Glb ReadGlb(const std::string& file) {
  Glb glb;
  EXPECT_GE(file.size(), 20u);
  if (file.size() < 20) return glb;
  EXPECT_EQ(file.substr(0, 4), "glTF");
  EXPECT_EQ(U32(file, 4), 2u);
  EXPECT_EQ(U32(file, 8), file.size());
  const std::uint32_t json = U32(file, 12);
  EXPECT_EQ(file.substr(16, 4), "JSON");
  EXPECT_EQ(json % 4, 0u);
  glb.json = file.substr(20, json);
  const std::size_t bin = 20 + json;
  if (bin < file.size()) {
    EXPECT_EQ(file.substr(bin + 4, 4), std::string("BIN\0", 4));
    EXPECT_EQ(U32(file, bin), file.size() - bin - 8);
    glb.bin = file.substr(bin + 8);
  } else {
    EXPECT_EQ(bin, file.size());
  }
  EXPECT_EQ(glb.json.find('\0'), std::string::npos);
  while (!glb.json.empty() && glb.json.back() == ' ') glb.json.pop_back();
  return glb;
}

std::vector<MeshVertex> Vertices(const std::string& bin, std::size_t count) {
  std::vector<MeshVertex> out(count);
  std::memcpy(out.data(), bin.data(), count * sizeof(MeshVertex));
  return out;
}

std::vector<Point> Positions(const std::string& bin, std::size_t count) {
  std::vector<Point> out;
  for (const MeshVertex& v : Vertices(bin, count)) out.push_back(v.position);
  return out;
}

arbolith::MeshOptions Options(unsigned sides, double scale = 1) {
  arbolith::MeshOptions options;
  options.sides = sides;
  options.scale = scale;
  return options;
}

std::string Bytes32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xff);
  return out;
}

// The whole file of one segment of three sides along +y, written down:
// the header, the JSON padded with spaces to its room (that of one
// block), the binary chunk of twelve vertices (the sides' two rings, then
// the start cap's and the end cap's, each its position and normal) and
// eight triangles.
TEST(GlbWriter, TheWholeFileOfOneSegmentOfThreeSides) {
  SeekableSink disk;
  GlbWriter glb(disk, 1, Options(3));
  ASSERT_TRUE(glb.Begin());
  glb.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  ASSERT_TRUE(glb.Finish());
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":3,"
      "\"segments\":1,\"leftOut\":0}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{"
      "\"name\":\"Plant\",\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[{"
      "\"attributes\":{\"POSITION\":1,\"NORMAL\":2},\"indices\":0,\"material\":0}]}],"
      "\"materials\":[{\"name\":\"Bark\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,"
      "0.19,0.1,1],\"metallicFactor\":0,\"roughnessFactor\":0.9}}],\"buffers\":[{\"byteLength\":"
      "336}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":288,\"byteStride\":24,\"target\":"
      "34962},{\"buffer\":0,\"byteOffset\":288,\"byteLength\":48,\"target\":34963}],"
      "\"accessors\":[{\"bufferView\":1,\"componentType\":5123,\"count\":24,\"type\":\"SCALAR\"},"
      "{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,\"count\":12,\"type\":\"VEC3\","
      "\"min\":[-1.73205077648162841796875,0,-2],\"max\":[1.73205077648162841796875,10,1]},"
      "{\"bufferView\":0,\"byteOffset\":12,\"componentType\":5126,\"count\":12,\"type\":"
      "\"VEC3\"}]}";
  const std::uint32_t room = 2264;                       // the JSON's room for one block
  const float h = arbolith::FloatFromBits(0x3f5db3d7);   // cos 30 degrees
  const float h2 = arbolith::FloatFromBits(0x3fddb3d7);  // 2 cos 30 degrees
  const float vertices[12][6] = {
      {0, 0, -2, 0, 0, -1},  {-h2, 0, 1, -h, 0, 0.5f},  {h2, 0, 1, h, 0, 0.5f},
      {0, 10, -2, 0, 0, -1}, {-h2, 10, 1, -h, 0, 0.5f}, {h2, 10, 1, h, 0, 0.5f},
      {0, 0, -2, 0, -1, 0},  {-h2, 0, 1, 0, -1, 0},     {h2, 0, 1, 0, -1, 0},
      {0, 10, -2, 0, 1, 0},  {-h2, 10, 1, 0, 1, 0},     {h2, 10, 1, 0, 1, 0},
  };
  const std::uint16_t triangles[24] = {0, 1, 4, 0, 4, 3, 1, 2,  5,  1, 5, 4,
                                       2, 0, 3, 2, 3, 5, 9, 10, 11, 6, 8, 7};
  std::string expected =
      "glTF" + Bytes32(2) + Bytes32(20 + room + 8 + 336) + Bytes32(room) + "JSON";
  expected += json + std::string(room - json.size(), ' ');
  expected += Bytes32(336) + std::string("BIN\0", 4);
  expected += std::string(reinterpret_cast<const char*>(vertices), sizeof vertices);
  expected += std::string(reinterpret_cast<const char*>(triangles), sizeof triangles);
  EXPECT_EQ(disk.text.size(), expected.size());
  EXPECT_TRUE(disk.text == expected);
  EXPECT_EQ(ReadGlb(disk.text).json, json);
  EXPECT_EQ(disk.closes, 1);
}

// Unasked, twelve sides and a centimetre a scene unit: the first segment
// is 10 cm long, 4 cm across.
TEST(GlbWriter, OneSegmentIsOnePrimitiveOfTwelveSidesWithItsExactBounds) {
  SeekableSink disk;
  GlbWriter glb(disk, 1);
  ASSERT_TRUE(glb.Begin());
  glb.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  ASSERT_TRUE(glb.Finish());
  EXPECT_EQ(disk.closes, 1);
  const Glb g = ReadGlb(disk.text);
  MeshVertex ring[48];
  ASSERT_TRUE(CylinderVertices({0, 0, 0}, {0, 10, 0}, 2, CylinderShape(12, 0.01), ring));
  ASSERT_EQ(g.bin.size(), 48 * 24 + 44 * 3 * 2u);
  EXPECT_EQ(std::memcmp(g.bin.data(), ring, sizeof ring), 0);
  std::vector<std::uint16_t> corners(44 * 3);
  arbolith::CylinderTriangles(12, corners.data());
  EXPECT_EQ(std::memcmp(g.bin.data() + 1152, corners.data(), corners.size() * 2), 0);
  EXPECT_NE(
      g.json.find("\"min\":[-0.0199999995529651641845703125,0,-0.0199999995529651641845703125],"
                  "\"max\":[0.0199999995529651641845703125,0.100000001490116119384765625,"
                  "0.0199999995529651641845703125]"),
      std::string::npos)
      << g.json;
  EXPECT_NE(g.json.find("\"extras\":{\"sides\":12,\"segments\":1,\"leftOut\":0}"),
            std::string::npos);
}

// The JSON chunk as a tree, for the fields a tool reads by their names
// and indices; throws on anything it cannot read.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  double number = 0;
  std::string text;
  std::vector<Json> items;                            // an array's
  std::vector<std::pair<std::string, Json>> members;  // an object's
  const Json& operator[](std::size_t i) const {
    if (kind != Kind::kArray || i >= items.size()) throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  const Json* Find(const std::string& name) const {
    for (const auto& m : members) {
      if (m.first == name) return &m.second;
    }
    return nullptr;
  }
  const Json& operator[](const std::string& name) const {
    const Json* j = Find(name);
    if (j == nullptr) throw std::runtime_error("no member " + name);
    return *j;
  }
  // A whole number; `fallback` for a member left out, where glTF has a default.
  std::uint64_t Whole(const std::string& name, std::int64_t fallback = -1) const {
    const Json* j = Find(name);
    if (j == nullptr && fallback >= 0) return static_cast<std::uint64_t>(fallback);
    if (j == nullptr || j->kind != Kind::kNumber || j->number < 0 || j->number != std::floor(j->number)) {
      throw std::runtime_error("no whole number " + name);
    }
    return static_cast<std::uint64_t>(j->number);
  }
};

Json ParseJson(const std::string& s, std::size_t& at) {
  auto skip = [&] {
    while (at < s.size() && std::strchr(" \t\r\n", s[at]) != nullptr) ++at;
  };
  auto expect = [&](char c) {
    skip();
    if (at >= s.size() || s[at] != c) throw std::runtime_error(std::string("wanted ") + c + " at " + std::to_string(at));
    ++at;
  };
  skip();
  if (at >= s.size()) throw std::runtime_error("the JSON ends early");
  Json j;
  const char c = s[at];
  if (c == '{' || c == '[') {
    j.kind = c == '{' ? Json::Kind::kObject : Json::Kind::kArray;
    ++at;
    skip();
    const char close = c == '{' ? '}' : ']';
    if (at < s.size() && s[at] == close) {
      ++at;
      return j;
    }
    for (;;) {
      if (c == '{') {
        const Json name = ParseJson(s, at);
        if (name.kind != Json::Kind::kString) throw std::runtime_error("a member without a name");
        expect(':');
        j.members.emplace_back(name.text, ParseJson(s, at));
      } else {
        j.items.push_back(ParseJson(s, at));
      }
      skip();
      if (at < s.size() && s[at] == ',') {
        ++at;
        continue;
      }
      expect(close);
      return j;
    }
  }
  if (c == '"') {
    j.kind = Json::Kind::kString;
    for (++at; at < s.size() && s[at] != '"'; ++at) {
      if (s[at] == '\\') throw std::runtime_error("an escape, which the writer never makes");
      j.text += s[at];
    }
    expect('"');
    return j;
  }
  for (const char* word : {"true", "false", "null"}) {
    if (s.compare(at, std::strlen(word), word) == 0) {
      at += std::strlen(word);
      j.kind = word[0] == 'n' ? Json::Kind::kNull : Json::Kind::kBool;
      j.number = word[0] == 't';
      return j;
    }
  }
  char* end = nullptr;
  j.kind = Json::Kind::kNumber;
  j.number = std::strtod(s.c_str() + at, &end);
  if (end == s.c_str() + at) throw std::runtime_error("not JSON at " + std::to_string(at));
  at = static_cast<std::size_t>(end - s.c_str());
  return j;
}

Json ParseJson(const std::string& s) {
  std::size_t at = 0;
  Json j = ParseJson(s, at);
  while (at < s.size() && s[at] == ' ') ++at;
  if (at != s.size()) throw std::runtime_error("more after the JSON at " + std::to_string(at));
  return j;
}

// Each block's primitive as a tool reads it, field by field: its POSITION
// accessor starts at its block's first vertex and counts its vertices, its
// indices count its triangles' corners, and both lie within their views
// and the binary chunk. Plants of one block, two full ones, and three with
// a short last one.
TEST(GlbWriter, EachBlocksAccessorsStartAtItsVerticesAndCountThem) {
  const unsigned block = 65535 / 24;  // segments a block, at six sides
  for (std::uint64_t n : {std::uint64_t{7}, std::uint64_t{2 * block}, std::uint64_t{2 * block + 7}}) {
    SCOPED_TRACE(n);
    SeekableSink disk;
    GlbWriter glb(disk, 70000, Options(0));  // six sides, one metre a unit
    ASSERT_TRUE(glb.Begin());
    ASSERT_EQ(glb.Sides(), 6u);
    // Each segment a place of its own, so that a block's first vertex is
    // found only where it was written.
    auto start = [](std::uint64_t i) { return Point{static_cast<float>(i % 97), static_cast<float>(i), 0}; };
    for (std::uint64_t i = 0; i < n; ++i) {
      const Point a = start(i);
      glb.PutSegment(a, {a.x, a.y + 1, 0.5f}, 0.25f);
    }
    ASSERT_TRUE(glb.Finish());
    const Glb g = ReadGlb(disk.text);
    Json json;
    try {
      json = ParseJson(g.json);
    } catch (const std::exception& e) {
      FAIL() << e.what() << ": " << g.json.substr(0, 400);
    }
    try {
      const std::uint64_t blocks = (n + block - 1) / block;
      const Json& primitives = json["meshes"][0]["primitives"];
      ASSERT_EQ(primitives.items.size(), blocks);
      EXPECT_EQ(json["buffers"][0].Whole("byteLength"), g.bin.size());
      for (std::uint64_t b = 0; b < blocks; ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        const std::uint64_t segments = b + 1 < blocks ? block : n - b * block;
        const Json& p = primitives[b];
        const Json& position = json["accessors"][p["attributes"].Whole("POSITION")];
        EXPECT_EQ(position.Whole("count"), segments * 24);
        EXPECT_EQ(position.Whole("componentType"), 5126u);
        EXPECT_EQ(position["type"].text, "VEC3");
        const Json& view = json["bufferViews"][position.Whole("bufferView")];
        const std::uint64_t stride = view.Whole("byteStride", 12);
        const std::uint64_t at = view.Whole("byteOffset", 0) + position.Whole("byteOffset", 0);
        EXPECT_LE(position.Whole("byteOffset", 0) + (segments * 24 - 1) * stride + 12, view.Whole("byteLength"));
        ASSERT_LE(at + segments * 24 * stride, g.bin.size());
        // Its first and last vertex are its first and last segment's.
        arbolith::MeshVertex want[24];
        const std::uint64_t first = b * block, last = first + segments - 1;
        for (const std::uint64_t i : {first, last}) {
          const Point a = start(i);
          ASSERT_TRUE(CylinderVertices(a, {a.x, a.y + 1, 0.5f}, 0.25f, arbolith::CylinderShape(6, 1), want));
          const std::uint64_t k = i == first ? 0 : 24 * segments - 24;
          EXPECT_EQ(std::memcmp(g.bin.data() + at + k * stride, &want[0].position, sizeof(Point)), 0) << i;
          EXPECT_EQ(std::memcmp(g.bin.data() + at + (k + 23) * stride, &want[23].position, sizeof(Point)), 0) << i;
        }
        const Json& indices = json["accessors"][p.Whole("indices")];
        EXPECT_EQ(indices.Whole("count"), segments * arbolith::TrianglesOf(6) * 3);
        EXPECT_EQ(indices.Whole("componentType"), 5123u);
        const Json& index_view = json["bufferViews"][indices.Whole("bufferView")];
        EXPECT_LE(indices.Whole("byteOffset", 0) + indices.Whole("count") * 2,
                  index_view.Whole("byteLength"));
        EXPECT_LE(index_view.Whole("byteOffset", 0) + index_view.Whole("byteLength"), g.bin.size());
      }
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
  }
}

// Segments in blocks: every full block shares the first index accessor; a
// short last one has its own.
TEST(GlbWriter, BlocksShareTheirIndicesAndEachHasItsBounds) {
  const unsigned block = 65535 / 24;  // 2730 segments of six sides
  for (std::uint64_t n : {std::uint64_t{block}, std::uint64_t{2 * block}, std::uint64_t{2 * block + 7}}) {
    SCOPED_TRACE(n);
    SeekableSink disk;
    GlbWriter glb(disk, 70000, Options(0));  // more announced than drawn, and six sides
    ASSERT_TRUE(glb.Begin());
    EXPECT_EQ(glb.Sides(), 6u);
    for (std::uint64_t i = 0; i < n; ++i) {
      const float y = static_cast<float>(i);
      glb.PutSegment({0, y, 0}, {0, y + 1, 0}, 0.25f);
    }
    ASSERT_TRUE(glb.Finish());
    const Glb g = ReadGlb(disk.text);
    const std::size_t vertices = n * 24 * 24;
    ASSERT_EQ(g.bin.size(), vertices + std::min<std::uint64_t>(n, block) * 120);
    const std::vector<Point> p = Positions(g.bin, static_cast<std::size_t>(n * 24));
    EXPECT_EQ(p[24 * (n - 1) + 6].y, static_cast<float>(n));
    const std::uint64_t blocks = (n + block - 1) / block;
    const bool short_last = n % block != 0 && blocks > 1;
    // Six sides: x reaches 0.25 * cos 30 degrees, z the whole radius.
    const std::string second_block =
        "\"byteOffset\":" + std::to_string(block * 24 * 24) +
        ",\"componentType\":5126,\"count\":" + std::to_string(block * 24) +
        ",\"type\":\"VEC3\",\"min\":[-0.21650634706020355224609375," + std::to_string(block) +
        ",-0.25]";
    if (blocks > 1) {
      EXPECT_NE(g.json.find(second_block), std::string::npos) << g.json;
      EXPECT_NE(g.json.find("\"byteOffset\":" + std::to_string(block * 24 * 24 + 12) +
                            ",\"componentType\":5126,\"count\":"),
                std::string::npos);
    }
    std::size_t primitives = 0;
    for (std::size_t at = 0; (at = g.json.find("\"POSITION\"", at)) != std::string::npos; ++at) {
      ++primitives;
    }
    EXPECT_EQ(primitives, blocks);
    const unsigned first = short_last ? 2 : 1;
    for (std::uint64_t b = 0; b < blocks; ++b) {
      EXPECT_NE(g.json.find("\"POSITION\":" + std::to_string(first + 2 * b) +
                            ",\"NORMAL\":" + std::to_string(first + 2 * b + 1) + "}"),
                std::string::npos);
    }
    EXPECT_EQ(g.json.find("\"indices\":1") != std::string::npos, short_last);
    if (short_last) {
      EXPECT_NE(g.json.find("\"count\":" + std::to_string((n % block) * 60) + ",\"type\":\"SCALAR\""),
                std::string::npos);
    }
  }
}

// Left out and counted: equal ends, an infinite end, a radius of 0. A
// plant of none is one point at the origin, whole file written down.
TEST(GlbWriter, LeftOutSegmentsAreCountedAndAnEmptyPlantIsOnePoint) {
  SeekableSink disk;
  GlbWriter glb(disk, 3);
  ASSERT_TRUE(glb.Begin());
  glb.PutSegment({0, 0, 0}, {0, 0, 0}, 2);
  glb.PutSegment({0, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}, 2);
  glb.PutSegment({0, 0, 0}, {0, 10, 0}, 0);
  ASSERT_TRUE(glb.Finish());
  EXPECT_EQ(glb.Kept(), 0u);
  EXPECT_EQ(glb.LeftOut(), 3u);
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":12,"
      "\"segments\":0,\"leftOut\":3}},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{"
      "\"name\":\"Plant\",\"mesh\":0}],\"meshes\":[{\"name\":\"Plant\",\"primitives\":[{"
      "\"attributes\":{\"POSITION\":0},\"mode\":0,\"material\":0}]}],\"materials\":[{\"name\":"
      "\"Bark\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,0.19,0.1,1],"
      "\"metallicFactor\":0,\"roughnessFactor\":0.9}}],\"buffers\":[{\"byteLength\":12}],"
      "\"bufferViews\":[{\"buffer\":0,\"byteLength\":12,\"target\":34962}],\"accessors\":[{"
      "\"bufferView\":0,\"componentType\":5126,\"count\":1,\"type\":\"VEC3\",\"min\":[0,0,0],"
      "\"max\":[0,0,0]}]}";
  const std::uint32_t room = 2264;
  std::string expected = "glTF" + Bytes32(2) + Bytes32(20 + room + 8 + 12) + Bytes32(room) + "JSON";
  expected += json + std::string(room - json.size(), ' ');
  expected += Bytes32(12) + std::string("BIN\0", 4) + std::string(12, '\0');
  EXPECT_TRUE(disk.text == expected) << ReadGlb(disk.text).json;
}

TEST(GlbWriter, TheLongestBoundsFitTheRoom) {
  // Subnormal and extreme bounds in every block take the most JSON.
  SeekableSink disk;
  const std::uint64_t n = 3 * 1365;
  GlbWriter glb(disk, n, Options(0));
  ASSERT_TRUE(glb.Begin());
  const float tiny = arbolith::FloatFromBits(0x80000001);
  for (std::uint64_t i = 0; i < n; ++i) glb.PutSegment({tiny, tiny, tiny}, {-tiny, -tiny, -tiny}, tiny);
  ASSERT_TRUE(glb.Finish());
  const Glb g = ReadGlb(disk.text);
  EXPECT_NE(g.json.find("\"min\":[-0.0000000000000000000000000000000000000000000"), std::string::npos)
      << g.json.substr(0, 2000);
}

TEST(GlbWriter, AFailedWriteLeavesNoGltfHeader) {
  for (std::size_t room : {std::size_t{0}, std::size_t{100}, std::size_t{600000}, std::size_t{1200000}}) {
    SCOPED_TRACE(room);
    SeekableSink disk(room);
    GlbWriter glb(disk, 5000);
    glb.Begin();
    for (int i = 0; i < 5000; ++i) glb.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
    EXPECT_FALSE(glb.Finish());
    EXPECT_EQ(disk.text.find("glTF"), std::string::npos);
  }
  // A sink that cannot go back: the body is out, the head never is.
  SeekableSink pipe;
  pipe.seekable_ = false;
  GlbWriter glb(pipe, 1);
  ASSERT_TRUE(glb.Begin());
  glb.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
  EXPECT_FALSE(glb.Finish());
  EXPECT_NE(pipe.text.substr(0, 4), "glTF");
}

// A plant whose growth ran short: the .glb keeps the zeros of its head,
// whatever its size and whether a thread writes it; the .obj keeps the
// very lines it would have had.
TEST(MeshWriters, AnAbandonedGlbIsNeverGltfAndAnObjKeepsItsLines) {
  for (const int segments : {0, 1, 6000}) {
    for (const bool writer : {false, true}) {
      SCOPED_TRACE(std::to_string(segments) + (writer ? ", a writer thread" : ", in place"));
      SeekableSink disk;
      GlbWriter glb(disk, 6000, {}, arbolith::HeapMemory(), writer, 4096);
      ASSERT_TRUE(glb.Begin());
      for (int i = 0; i < segments; ++i) glb.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
      glb.Abandon();
      EXPECT_FALSE(glb.Finish());
      EXPECT_EQ(disk.closes, 1);
      ASSERT_GE(disk.text.size(), 20u);
      EXPECT_EQ(disk.text.substr(0, 20), std::string(20, '\0'));
      EXPECT_EQ(disk.text.find("asset"), std::string::npos);
    }
  }
  SeekableSink kept, abandoned;
  ObjWriter whole(kept, 100), cut(abandoned, 100);
  ASSERT_TRUE(whole.Begin());
  ASSERT_TRUE(cut.Begin());
  for (int i = 0; i < 100; ++i) {
    whole.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
    cut.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
  }
  cut.Abandon();
  EXPECT_TRUE(whole.Finish());
  cut.Finish();
  EXPECT_EQ(abandoned.text, kept.text);
}

TEST(GlbWriter, MoreSegmentsThanAnnouncedFail) {
  SeekableSink disk;
  GlbWriter glb(disk, 1);  // room for one block of 1365 segments
  ASSERT_TRUE(glb.Begin());
  for (int i = 0; i < 1365; ++i) glb.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
  glb.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
  EXPECT_FALSE(glb.Finish());
  EXPECT_NE(disk.text.substr(0, 4), "glTF");
}

// 24 bytes a vertex, four rings a segment: some 7.4 million segments of
// six sides, 3.7 million of twelve, 1.8 million of 24, 14.9 million of 3.
TEST(GlbWriter, FitsUpToFourGibibytes) {
  EXPECT_TRUE(GlbWriter::Fits(0));
  EXPECT_TRUE(GlbWriter::Fits(65536));
  EXPECT_TRUE(GlbWriter::Fits(7400000));
  EXPECT_FALSE(GlbWriter::Fits(7500000));
  EXPECT_TRUE(GlbWriter::Fits(3700000, Options(12)));
  EXPECT_FALSE(GlbWriter::Fits(3750000, Options(12)));
  EXPECT_TRUE(GlbWriter::Fits(1850000, Options(24)));
  EXPECT_FALSE(GlbWriter::Fits(1870000, Options(24)));
  EXPECT_TRUE(GlbWriter::Fits(14900000, Options(3)));
  EXPECT_FALSE(GlbWriter::Fits(15000000, Options(3)));
  EXPECT_FALSE(GlbWriter::Fits(16777216));  // depth 12 of a seed with four "d"
  EXPECT_FALSE(GlbWriter::Fits(~std::uint64_t{0}));
}

// The book turtle's shapes: a plant of two segments of three sides, of
// the bark and of the palette's second step, with a leaf of its first step
// between them, written down whole: one block of the 27 vertices in the
// word's order (the leaf's three corners, z mirrored, each with the face's
// normal +y), then its indices material by material (the first cylinder's
// from 0, the leaf's 12 to 14, the second cylinder's from 15), padded; one
// primitive a material, each sharing the block's accessors; the leaf's
// material double-sided.
TEST(GlbWriter, TheWholeFileOfTwoColoursAndALeaf) {
  SeekableSink disk;
  GlbWriter glb(disk, 2, Options(3));
  ASSERT_TRUE(glb.ExpectShapes(1));
  ASSERT_TRUE(glb.Begin());
  glb.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  glb.PutColour(1);
  glb.PutTriangle({0, 10, 0}, {1, 10, 0}, {0, 10, 1});
  glb.PutColour(2);
  glb.PutSegment({0, 10, 0}, {0, 20, 0}, 2);
  ASSERT_TRUE(glb.Finish());
  EXPECT_EQ(glb.Kept(), 2u);
  EXPECT_EQ(glb.Triangles(), 1u);
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"arbolith\",\"extras\":{\"sides\":3,"
      "\"segments\":2,\"leftOut\":0,\"triangles\":1,\"trianglesLeftOut\":0}},\"scene\":0,"
      "\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Plant\",\"mesh\":0}],\"meshes\":[{"
      "\"name\":\"Plant\",\"primitives\":["
      "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},\"indices\":2,\"material\":0},"
      "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},\"indices\":3,\"material\":1},"
      "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},\"indices\":4,\"material\":2}]}],"
      "\"materials\":["
      "{\"name\":\"Bark\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.3,0.19,0.1,1],"
      "\"metallicFactor\":0,\"roughnessFactor\":0.9}},"
      "{\"name\":\"Colour1\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.14,0.42,0.1,1],"
      "\"metallicFactor\":0,\"roughnessFactor\":0.9},\"doubleSided\":true},"
      "{\"name\":\"Colour2\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.166667,0.441333,"
      "0.102667,1],\"metallicFactor\":0,\"roughnessFactor\":0.9}}],"
      "\"buffers\":[{\"byteLength\":752}],\"bufferViews\":["
      "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":648,\"byteStride\":24,\"target\":34962},"
      "{\"buffer\":0,\"byteOffset\":648,\"byteLength\":102,\"target\":34963}],\"accessors\":["
      "{\"bufferView\":0,\"byteOffset\":0,\"componentType\":5126,\"count\":27,\"type\":\"VEC3\","
      "\"min\":[-1.73205077648162841796875,0,-2],\"max\":[1.73205077648162841796875,20,1]},"
      "{\"bufferView\":0,\"byteOffset\":12,\"componentType\":5126,\"count\":27,\"type\":\"VEC3\"},"
      "{\"bufferView\":1,\"byteOffset\":0,\"componentType\":5123,\"count\":24,\"type\":\"SCALAR\"},"
      "{\"bufferView\":1,\"byteOffset\":48,\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"},"
      "{\"bufferView\":1,\"byteOffset\":54,\"componentType\":5123,\"count\":24,\"type\":"
      "\"SCALAR\"}]}";
  // The room of one block of the shapes: the fixed part's 1024 bytes, the
  // materials' 3400, and the block's 1238 + 220 + 5100.
  const std::uint32_t room = 10984;
  const float h = arbolith::FloatFromBits(0x3f5db3d7);   // cos 30 degrees
  const float h2 = arbolith::FloatFromBits(0x3fddb3d7);  // 2 cos 30 degrees
  float vertices[27][6] = {
      {0, 0, -2, 0, 0, -1},  {-h2, 0, 1, -h, 0, 0.5f},  {h2, 0, 1, h, 0, 0.5f},
      {0, 10, -2, 0, 0, -1}, {-h2, 10, 1, -h, 0, 0.5f}, {h2, 10, 1, h, 0, 0.5f},
      {0, 0, -2, 0, -1, 0},  {-h2, 0, 1, 0, -1, 0},     {h2, 0, 1, 0, -1, 0},
      {0, 10, -2, 0, 1, 0},  {-h2, 10, 1, 0, 1, 0},     {h2, 10, 1, 0, 1, 0},
      {0, 10, 0, 0, 1, 0},   {1, 10, 0, 0, 1, 0},       {0, 10, -1, 0, 1, 0},
  };
  for (int v = 0; v < 12; ++v) {  // the second cylinder: the first's, 10 higher
    for (int k = 0; k < 6; ++k) vertices[15 + v][k] = vertices[v][k];
    vertices[15 + v][1] += 10;
  }
  const std::uint16_t cylinder[24] = {0, 1, 4, 0, 4, 3, 1, 2,  5,  1, 5, 4,
                                      2, 0, 3, 2, 3, 5, 9, 10, 11, 6, 8, 7};
  std::vector<std::uint16_t> indices(cylinder, cylinder + 24);
  indices.insert(indices.end(), {12, 13, 14});
  for (std::uint16_t i : cylinder) indices.push_back(static_cast<std::uint16_t>(i + 15));
  indices.push_back(0);  // the padding to 4 bytes
  std::string expected =
      "glTF" + Bytes32(2) + Bytes32(20 + room + 8 + 752) + Bytes32(room) + "JSON";
  expected += json + std::string(room - json.size(), ' ');
  expected += Bytes32(752) + std::string("BIN\0", 4);
  expected += std::string(reinterpret_cast<const char*>(vertices), sizeof vertices);
  expected += std::string(reinterpret_cast<const char*>(indices.data()), 2 * indices.size());
  EXPECT_EQ(disk.text.size(), expected.size());
  EXPECT_TRUE(disk.text == expected);
  EXPECT_EQ(ReadGlb(disk.text).json, json);
  EXPECT_EQ(disk.closes, 1);
}

// Each block closes before a shape that would take it past 65,535
// vertices, and holds its own indices, each from the block's first
// vertex; colours of 16 and above are the palette's last step; triangles
// no mesh holds are left out and counted.
TEST(GlbWriter, ShapesBlocksCloseBeforeTheirVerticesPassTheIndices) {
  SeekableSink disk;
  GlbWriter glb(disk, 2000, Options(6, 1));
  ASSERT_TRUE(glb.ExpectShapes(20000));
  ASSERT_TRUE(glb.Begin());
  // 24 vertices a cylinder: 2730 of them take 65,520; then the triangles'.
  for (int i = 0; i < 2000; ++i) glb.PutSegment({0, 0, 0}, {0, 1, 0}, 0.1f);
  glb.PutColour(40);
  for (int i = 0; i < 6000; ++i) glb.PutTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  glb.PutTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2});  // no area
  ASSERT_TRUE(glb.Finish());
  EXPECT_EQ(glb.TrianglesLeftOut(), 1u);
  const Glb g = ReadGlb(disk.text);
  // 48,000 + 18,000 vertices: the first block closes at 48,000 + 3 * 5845.
  const std::size_t first = 48000 + 3 * 5845;
  EXPECT_NE(g.json.find("{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" +
                        std::to_string(first * 24) + ",\"byteStride\":24"),
            std::string::npos)
      << g.json;
  EXPECT_NE(g.json.find("\"name\":\"Colour16\""), std::string::npos);
  EXPECT_EQ(g.json.find("\"name\":\"Colour15\""), std::string::npos);
  // The second block: 155 triangles, indices 0 to 464 of its own.
  const std::size_t second = first * 24 + 2 * (2000 * 60 + 3 * 5845);
  const std::size_t padded = (second + 3) / 4 * 4;
  ASSERT_EQ(g.bin.size(), padded + 155 * 3 * 24 + (155 * 3 * 2 + 3) / 4 * 4);
  std::vector<std::uint16_t> own(155 * 3);
  std::memcpy(own.data(), g.bin.data() + padded + 155 * 3 * 24, 2 * own.size());
  for (std::size_t i = 0; i < own.size(); ++i) ASSERT_EQ(own[i], i);
  EXPECT_NE(g.json.find("{\"bufferView\":2,\"byteOffset\":0,\"componentType\":5126,\"count\":465,"),
            std::string::npos);
}

// More vertices than announced, or a triangle to a .glb not told of
// shapes, fail the file: it is never glTF.
TEST(GlbWriter, MoreShapesThanAnnouncedFail) {
  {
    SeekableSink disk;
    GlbWriter glb(disk, 1, Options(3));
    ASSERT_TRUE(glb.ExpectShapes(0));  // room for 12 vertices: one block
    ASSERT_TRUE(glb.Begin());
    for (int i = 0; i < 22000; ++i) glb.PutTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(glb.Outgrown());
    EXPECT_FALSE(glb.Finish());
    EXPECT_NE(disk.text.substr(0, 4), "glTF");
  }
  SeekableSink disk;
  GlbWriter glb(disk, 1);
  ASSERT_TRUE(glb.Begin());
  glb.PutTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(glb.Outgrown());
  EXPECT_FALSE(glb.Finish());
  EXPECT_NE(disk.text.substr(0, 4), "glTF");
}

// A file of discarded bytes that keeps its first ones, for a .glb of
// gigabytes.
class HeadSink final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    for (std::size_t i = 0; i < n && size + i < sizeof head; ++i) head[size + i] = bytes[i];
    size += n;
    return true;
  }
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override {
    if (offset + n > size) return false;
    for (std::size_t i = 0; i < n && offset + i < sizeof head; ++i) head[offset + i] = bytes[i];
    return true;
  }
  bool Seekable() const override { return true; }
  bool Close() override { return true; }
  char head[8] = {};
  unsigned long long size = 0;
};

// A plant of shapes whose bound is far above what 4 GiB hold: the file
// stops taking shapes before its length would pass 32 bits, and ends
// outgrown, never as glTF. 2,856 bytes a segment of 24 sides: some 1.5
// million of them fill it.
TEST(GlbWriter, ShapesBeyondFourGibibytesEndOutgrown) {
  HeadSink sink;
  GlbWriter glb(sink, 3000000, Options(24));
  ASSERT_TRUE(glb.ExpectShapes(3000000));
  ASSERT_TRUE(glb.Begin());
  std::uint64_t put = 0;
  for (; put < 3000000 && !glb.Outgrown(); ++put) {
    const float y = static_cast<float>(put % 1000);
    glb.PutSegment({0, y, 0}, {0, y + 1, 0}, 0.5f);
  }
  EXPECT_TRUE(glb.Outgrown());
  EXPECT_GT(glb.Kept(), 1490000u);
  EXPECT_LT(glb.Kept(), 1510000u);
  EXPECT_LE(sink.size, 0xFFFFFFFFull);
  EXPECT_FALSE(glb.Finish());
  EXPECT_NE(std::string(sink.head, 4), "glTF");
}

// With shapes, each segment's indices are its own: 696 bytes a segment of
// six sides, some 6.1 million; 78 bytes a triangle, some 54.8 million.
TEST(GlbWriter, ShapesFitUpToFourGibibytes) {
  EXPECT_TRUE(GlbWriter::FitsShapes(0, 0));
  EXPECT_TRUE(GlbWriter::FitsShapes(6100000, 0));
  EXPECT_FALSE(GlbWriter::FitsShapes(6200000, 0));
  EXPECT_TRUE(GlbWriter::FitsShapes(0, 54800000));
  EXPECT_FALSE(GlbWriter::FitsShapes(0, 55000000));
  EXPECT_TRUE(GlbWriter::FitsShapes(3000000, 27000000, Options(6)));
  EXPECT_FALSE(GlbWriter::FitsShapes(3000000, 28500000, Options(6)));
  EXPECT_FALSE(GlbWriter::FitsShapes(~std::uint64_t{0}, 0));
  EXPECT_FALSE(GlbWriter::FitsShapes(0, ~std::uint64_t{0}));
}

// The .glb's materials are the .obj's library's, colour for colour.
TEST(GlbWriter, TheMaterialsAreTheObjsLibrarys) {
  SeekableSink disk;
  GlbWriter glb(disk, 0, Options(3));
  ASSERT_TRUE(glb.ExpectShapes(17));
  ASSERT_TRUE(glb.Begin());
  for (unsigned c = 0; c < 17; ++c) {
    glb.PutColour(c);
    glb.PutTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  }
  ASSERT_TRUE(glb.Finish());
  const std::string json = ReadGlb(disk.text).json;
  const std::string library = arbolith::kMaterials;
  int seen = 0;
  for (std::size_t at = 0; (at = library.find("newmtl ", at)) != std::string::npos; ++at) {
    const std::size_t end = library.find('\n', at);
    const std::string name = library.substr(at + 7, end - at - 7);
    double kd[3];
    ASSERT_EQ(std::sscanf(library.c_str() + end + 1, "Kd %lf %lf %lf", &kd[0], &kd[1], &kd[2]), 3);
    const std::size_t m = json.find("{\"name\":\"" + name + "\"");
    ASSERT_NE(m, std::string::npos) << name;
    const std::size_t colour = json.find("\"baseColorFactor\":[", m);
    double base[4];
    ASSERT_EQ(std::sscanf(json.c_str() + colour + 19, "%lf,%lf,%lf,%lf", &base[0], &base[1],
                          &base[2], &base[3]),
              4);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(base[k], kd[k]) << name;
    EXPECT_EQ(base[3], 1);
    ++seen;
  }
  EXPECT_EQ(seen, 17);
}

class RefusingMemory final : public arbolith::Memory {
 public:
  void* Allocate(std::size_t) override { return nullptr; }
};

TEST(MeshWriters, NoBufferNoFile) {
  RefusingMemory none;
  SeekableSink disk;
  GlbWriter glb(disk, 1, {}, none);
  EXPECT_FALSE(glb.Begin());
  EXPECT_FALSE(glb.Finish());
  ObjWriter obj(disk, 1, {}, none);
  EXPECT_FALSE(obj.Begin());
  EXPECT_FALSE(obj.Finish());
  EXPECT_EQ(disk.text, "");
}

// Two segments of three sides, the second from the first's end, and a
// segment of no radius between them, left out: the whole file written down.
TEST(ObjWriter, TheWholeFileOfTwoSegmentsOfThreeSides) {
  SeekableSink disk;
  arbolith::MeshOptions options = Options(3);
  options.materials = "p.mtl";
  ObjWriter obj(disk, 3, options);
  ASSERT_TRUE(obj.Begin());
  obj.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  obj.PutSegment({0, 10, 0}, {0, 20, 0}, 0);
  obj.PutSegment({0, 10, 0}, {0, 20, 0}, 2);
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(obj.Kept(), 2u);
  EXPECT_EQ(obj.LeftOut(), 1u);
  EXPECT_EQ(
      disk.text,
      "# arbolith: every segment a closed cylinder of 3 sides, smooth, with flat caps; +y up, "
      "metres\n"
      "mtllib p.mtl\n"
      "o Plant\n"
      "usemtl Bark\n"
      "v 0.000000 0.000000 -2.000000\n"
      "v -1.732051 0.000000 1.000000\n"
      "v 1.732051 0.000000 1.000000\n"
      "v 0.000000 10.000000 -2.000000\n"
      "v -1.732051 10.000000 1.000000\n"
      "v 1.732051 10.000000 1.000000\n"
      "vn 0.000000 0.000000 -1.000000\n"
      "vn -0.866025 0.000000 0.500000\n"
      "vn 0.866025 0.000000 0.500000\n"
      "vn 0.000000 -1.000000 0.000000\n"
      "vn 0.000000 1.000000 0.000000\n"
      "f 1//1 2//2 5//2 4//1\n"
      "f 2//2 3//3 6//3 5//2\n"
      "f 3//3 1//1 4//1 6//3\n"
      "f 4//5 5//5 6//5\n"
      "f 1//4 3//4 2//4\n"
      "v 0.000000 10.000000 -2.000000\n"
      "v -1.732051 10.000000 1.000000\n"
      "v 1.732051 10.000000 1.000000\n"
      "v 0.000000 20.000000 -2.000000\n"
      "v -1.732051 20.000000 1.000000\n"
      "v 1.732051 20.000000 1.000000\n"
      "vn 0.000000 0.000000 -1.000000\n"
      "vn -0.866025 0.000000 0.500000\n"
      "vn 0.866025 0.000000 0.500000\n"
      "vn 0.000000 -1.000000 0.000000\n"
      "vn 0.000000 1.000000 0.000000\n"
      "f 7//6 8//7 11//7 10//6\n"
      "f 8//7 9//8 12//8 11//7\n"
      "f 9//8 7//6 10//6 12//8\n"
      "f 10//10 11//10 12//10\n"
      "f 7//9 9//9 8//9\n");
}

// The book turtle's shapes: a triangle's three corners mirrored as the
// cylinders' are, its face's normal and one face, the cylinders after it
// numbered past its vertices; colours as materials of the library, 16 and
// above the palette's last step; triangles no mesh holds left out.
TEST(ObjWriter, TrianglesAndColoursInTheWordsOrder) {
  SeekableSink disk;
  arbolith::MeshOptions options = Options(3);
  options.materials = "p.mtl";
  ObjWriter obj(disk, 3, options);
  ASSERT_TRUE(obj.Begin());
  obj.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  obj.PutColour(3);
  obj.PutTriangle({0, 10, 0}, {1, 10, 0}, {0, 10, 1});
  obj.PutColour(40);
  obj.PutTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  obj.PutTriangle({0, 0, 0}, {1, 1, 1}, {HUGE_VALF, 2, 2});
  obj.PutColour(0);
  obj.PutSegment({0, 10, 0}, {0, 20, 0}, 2);
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(obj.Kept(), 2u);
  EXPECT_EQ(obj.TrianglesLeftOut(), 2u);
  const std::size_t body = disk.text.find("usemtl Colour3\n");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(disk.text.substr(body),
            "usemtl Colour3\n"
            "v 0.000000 10.000000 0.000000\n"
            "v 1.000000 10.000000 0.000000\n"
            "v 0.000000 10.000000 -1.000000\n"
            "vn 0.000000 1.000000 0.000000\n"
            "f 7//6 8//6 9//6\n"
            "usemtl Colour16\n"
            "usemtl Bark\n"
            "v 0.000000 10.000000 -2.000000\n"
            "v -1.732051 10.000000 1.000000\n"
            "v 1.732051 10.000000 1.000000\n"
            "v 0.000000 20.000000 -2.000000\n"
            "v -1.732051 20.000000 1.000000\n"
            "v 1.732051 20.000000 1.000000\n"
            "vn 0.000000 0.000000 -1.000000\n"
            "vn -0.866025 0.000000 0.500000\n"
            "vn 0.866025 0.000000 0.500000\n"
            "vn 0.000000 -1.000000 0.000000\n"
            "vn 0.000000 1.000000 0.000000\n"
            "f 10//7 11//8 14//8 13//7\n"
            "f 11//8 12//9 15//9 14//8\n"
            "f 12//9 10//7 13//7 15//9\n"
            "f 13//11 14//11 15//11\n"
            "f 10//10 12//10 11//10\n");
}

// A plant of triangles alone is no plant of none: no point at the origin.
TEST(ObjWriter, APlantOfTrianglesAloneHasThemAndNoPoint) {
  SeekableSink disk;
  ObjWriter obj(disk, 1, Options(3));
  ASSERT_TRUE(obj.Begin());
  obj.PutColour(2);  // no library: no material
  obj.PutTriangle({0, 0, 0}, {0, 1, 0}, {-1, 1, 0});
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(disk.text,
            "# arbolith: every segment a closed cylinder of 3 sides, smooth, with flat caps; +y "
            "up, metres\n"
            "o Plant\n"
            "v 0.000000 0.000000 0.000000\n"
            "v 0.000000 1.000000 0.000000\n"
            "v -1.000000 1.000000 0.000000\n"
            "vn 0.000000 0.000000 1.000000\n"
            "f 1//1 2//1 3//1\n");
}

// A plant of none: one point at the origin; without a material library,
// no mtllib and no usemtl.
TEST(ObjWriter, AnEmptyPlantIsOnePointAndNoLibraryNoMaterial) {
  SeekableSink disk;
  ObjWriter obj(disk, 1);
  ASSERT_TRUE(obj.Begin());
  obj.PutSegment({1, 2, 3}, {1, 2, 3}, 2);
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(disk.text,
            "# arbolith: every segment a closed cylinder of 12 sides, smooth, with flat caps; +y "
            "up, metres\n"
            "o Plant\n"
            "v 0.000000 0.000000 0.000000\n"
            "p 1\n");
}

// A value that rounds to zero is "0.000000" whatever its sign, in the
// positions and in the normals; Plant.inc's own text keeps its "-".
TEST(ObjWriter, NoNegativeZeroInItsText) {
  SeekableSink disk;
  ObjWriter obj(disk, 10, Options(5));
  ASSERT_TRUE(obj.Begin());
  // Tiny tilts give normals and positions of tiny negative coordinates.
  obj.PutSegment({-1e-7f, 0, 1e-7f}, {-2e-7f, 10, -3e-7f}, 2);
  obj.PutSegment({0, 0, 0}, {1e-3f, -10, 1e-3f}, -1e-7f);
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(disk.text.find("-0.000000"), std::string::npos) << disk.text;
  EXPECT_NE(disk.text.find(" 0.000000"), std::string::npos);
  char scene[arbolith::kMaxNumberText];
  EXPECT_EQ(std::string(scene, arbolith::WriteNumberText(scene, -1e-7f)), "-0.000000");
}

TEST(ObjWriter, OneSegmentsTextAndLeftOutSegments) {
  SeekableSink disk;
  arbolith::MeshOptions options = Options(0);
  options.materials = "plant.mtl";
  ObjWriter obj(disk, 70000, options);  // six sides
  ASSERT_TRUE(obj.Begin());
  // Nine cylinders: their indices pass 9 and 99, where a digit is added.
  obj.PutSegment({0, 0, 0}, {0, 10, 0}, 2);
  obj.PutSegment({0, 0, 0}, {0, 0, 0}, 2);
  for (int s = 1; s < 9; ++s) {
    obj.PutSegment({0, 10.0f * s, 0}, {0, 10.0f * (s + 1), 0}, 2);
  }
  ASSERT_TRUE(obj.Finish());
  EXPECT_EQ(obj.Kept(), 9u);
  EXPECT_EQ(obj.LeftOut(), 1u);
  const std::string ring[6] = {"0.000000 Y -2.000000", "-1.732051 Y -1.000000", "-1.732051 Y 1.000000",
                               "0.000000 Y 2.000000",  "1.732051 Y 1.000000",   "1.732051 Y -1.000000"};
  const std::string normals =
      "vn 0.000000 0.000000 -1.000000\nvn -0.866025 0.000000 -0.500000\n"
      "vn -0.866025 0.000000 0.500000\nvn 0.000000 0.000000 1.000000\n"
      "vn 0.866025 0.000000 0.500000\nvn 0.866025 0.000000 -0.500000\n"
      "vn 0.000000 -1.000000 0.000000\nvn 0.000000 1.000000 0.000000\n";
  std::string expected =
      "# arbolith: every segment a closed cylinder of 6 sides, smooth, with flat caps; +y up, "
      "metres\nmtllib plant.mtl\no Plant\nusemtl Bark\n";
  const auto corner = [](int v, int n) {
    return " " + std::to_string(v) + "//" + std::to_string(n);
  };
  for (int s = 0; s < 9; ++s) {
    for (const std::string& y : {std::to_string(10 * s) + ".000000", std::to_string(10 * s + 10) + ".000000"}) {
      for (const std::string& r : ring) {
        std::string line = r;
        line.replace(line.find('Y'), 1, y);
        expected += "v " + line + "\n";
      }
    }
    expected += normals;
    const int b = 12 * s + 1, t = b + 6, n = 8 * s + 1;
    for (int k = 0; k < 6; ++k) {
      const int next = (k + 1) % 6;
      expected += "f" + corner(b + k, n + k) + corner(b + next, n + next) +
                  corner(t + next, n + next) + corner(t + k, n + k) + "\n";
    }
    expected += "f";
    for (int k = 0; k < 6; ++k) expected += corner(t + k, n + 7);
    expected += "\nf" + corner(b, n + 6);
    for (int k = 5; k > 0; --k) expected += corner(b + k, n + 6);
    expected += "\n";
  }
  EXPECT_EQ(disk.text, expected);
}

// The most sides: a cylinder's text is longer than a batch's room, and
// goes in pieces, in place and by a crew alike.
TEST(ObjWriter, TheMostSidesWriteWholeCylinders) {
  SeekableSink disk;
  ObjWriter obj(disk, 1, Options(arbolith::kMostSides, 1e6));
  ASSERT_TRUE(obj.Begin());
  obj.PutSegment({-1e31f, 1e31f, -1e31f}, {1e31f, -1e31f, 1e31f}, 3e30f);
  ASSERT_TRUE(obj.Finish());
  std::size_t v = 0, vn = 0, f = 0, corners = 0;
  std::size_t at = 0;
  while (at < disk.text.size()) {
    const std::size_t end = disk.text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = disk.text.substr(at, end - at);
    v += line.compare(0, 2, "v ") == 0;
    vn += line.compare(0, 3, "vn ") == 0;
    if (line.compare(0, 2, "f ") == 0) {
      ++f;
      for (char c : line) corners += c == ' ';
    }
    at = end + 1;
  }
  EXPECT_EQ(v, 48u);
  EXPECT_EQ(vn, 26u);
  EXPECT_EQ(f, 26u);
  EXPECT_EQ(corners, 24u * 4 + 2 * 24);
  EXPECT_GT(disk.text.size(), arbolith::ByteBatch::kRoom * 2);
}

TEST(ObjWriter, AFailedWriteIsTold) {
  SeekableSink disk(1000);
  ObjWriter obj(disk, 100);
  ASSERT_TRUE(obj.Begin());
  for (int i = 0; i < 100; ++i) obj.PutSegment({0, 0, 0}, {1, 2, 3}, 1);
  EXPECT_FALSE(obj.Finish());
}

// Segments as a plant draws them, and the odd ones a mesh leaves out or
// only just holds: chains along a few directions (so the axes repeat),
// jumps, equal ends, infinities, signed zeros, coordinates past 2^126.
std::vector<std::array<float, 7>> PlantLike(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-1, 1);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<std::array<float, 7>> out;
  Point p{0, 0, 0};
  float radius = 2;
  while (out.size() < count) {
    const unsigned kind = random() % 100;
    const int heading = static_cast<int>(random() % 12);
    const Point d{10 * std::cos(heading * 0.5235988f), 10 * std::sin(heading * 0.5235988f),
                  heading % 3 == 0 ? 0.0f : -0.0f};
    Point e{p.x + d.x, p.y + d.y, p.z + d.z};
    if (kind < 2) e = p;                                          // L0
    if (kind == 2) e.y = inf;                                     // beyond the range
    if (kind == 3) p = Point{unit(random) * 1e5f, 0, -0.0f}, e = Point{p.x, 10, 0.0f};  // signed zeros
    if (kind == 4) p = Point{3e38f, 1, 0}, e = Point{3e38f, 2, 0}, radius = 1e38f;  // a vertex past it
    if (kind == 5) p = Point{0x1p126f, 0, 0}, e = Point{0x1p126f, 10, 0};          // only just held
    if (kind == 6) radius = unit(random) * 4;
    if (kind == 7) p = Point{unit(random) * 500, unit(random) * 500, unit(random) * 500};
    out.push_back({p.x, p.y, p.z, e.x, e.y, e.z, radius});
    if (kind == 4 || kind == 5) radius = 2, p = Point{0, 0, 0};
    else if (std::isfinite(e.y)) p = e;
  }
  return out;
}

TEST(Cylinder, HoldsExactlyWhereItsVerticesDo) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Point start, end;
    float radius;
    double scale;
  };
  const Case edges[] = {
      {{0, 0, 0}, {-0.0f, 0, -0.0f}, 2, 1},  // equal ends of either zero
      {{0, 0, 0}, {0x1p-149f, 0, 0}, 2, 1},  // the least difference
      {{0, 0, 0}, {0, 1, 0}, -0.0f, 1},      // no radius
      {{0x1p126f, 0, 0}, {0x1p126f, 1, 0}, 0x1p126f, 1},
      {{FLT_MAX, 0, 0}, {FLT_MAX, 1, 0}, 1e30f, 1},  // held: the rounding stays below the end
      {{FLT_MAX, 0, 0}, {FLT_MAX, 1, 0}, 1e38f, 1},  // not: a vertex rounds to infinity
      {{0, 0, 0}, {0, 1, 0}, FLT_MAX, 1},
      {{0, 0, 0}, {0, inf, 0}, 1, 1},
      {{0x1p120f, 0, 0}, {0x1p120f, 1, 0}, 1, 1000000},  // scaled past 2^126, held
      {{3e32f, 0, 0}, {3e32f, 1, 0}, 1, 1000000},        // scaled past the range
      {{1e-40f, 0, 0}, {1e-40f, 1e-40f, 0}, 1e-40f, 0.000001},
      {{0, 0, 0}, {0, 1, 0}, 1e-10f, 1},              // thin beside its end, yet round: held
      {{100, 200, 300}, {110, 200, 300}, 1e-10f, 1},  // rings of one point each: not
      {{100, 200, 300}, {110, 200, 300}, 1e-4f, 1},   // thin, yet round
  };
  for (unsigned sides : kSideCounts) {
    for (const Case& c : edges) {
      const CylinderShape shape(sides, c.scale);
      MeshVertex v[4 * arbolith::kMostSides];
      EXPECT_EQ(arbolith::CylinderHolds(c.start, c.end, c.radius, shape),
                CylinderVertices(c.start, c.end, c.radius, shape, v))
          << c.start.x << " " << c.end.y << " " << c.radius;
    }
    for (const double scale : {1.0, 0.01}) {
      const CylinderShape shape(sides, scale);
      for (const auto& s : PlantLike(20000, sides)) {
        MeshVertex v[4 * arbolith::kMostSides];
        const Point a{s[0], s[1], s[2]}, b{s[3], s[4], s[5]};
        ASSERT_EQ(arbolith::CylinderHolds(a, b, s[6], shape),
                  CylinderVertices(a, b, s[6], shape, v));
      }
    }
  }
}

// And the positions' bounds, none a -0, are those of the positions taken
// one by one: on a plant, and on rings of the least radii about the axes'
// planes, whose positions round to zeros.
TEST(Cylinder, TheRingMemoGivesTheVerticesWorkedOutAnew) {
  auto segments = PlantLike(50000, 7);
  std::mt19937 random(17);
  for (int i = 0; i < 20000; ++i) {
    const float tiny = 0x1p-149f;
    const auto small = [&] { return static_cast<float>(static_cast<int>(random() % 7) - 3) * tiny; };
    segments.push_back({small(), 0, small(), small(), static_cast<float>(random() % 3) * tiny, small(),
                        static_cast<float>(random() % 4) * (random() % 2 ? tiny : -tiny)});
  }
  for (unsigned sides : {arbolith::kFewSides, arbolith::kManySides, 7u}) {
    for (const double scale : {1.0, 0.01}) {
      SCOPED_TRACE(testing::Message() << sides << " sides, scale " << scale);
      const CylinderShape shape(sides, scale);
      arbolith::RingMemo memo(shape), bounding(shape);
      int zeros = 0;
      for (const auto& s : segments) {
        MeshVertex fresh[4 * arbolith::kMostSides], kept[4 * arbolith::kMostSides];
        MeshVertex bounded[4 * arbolith::kMostSides];
        const Point a{s[0], s[1], s[2]}, b{s[3], s[4], s[5]};
        const bool holds = CylinderVertices(a, b, s[6], shape, fresh);
        ASSERT_EQ(memo.Vertices(a, b, s[6], kept), holds);
        Point lo{}, hi{};
        ASSERT_EQ(bounding.VerticesAndBounds(a, b, s[6], bounded, lo, hi), holds);
        if (!holds) continue;
        ASSERT_EQ(std::memcmp(fresh, kept, 4 * sides * sizeof(MeshVertex)), 0);
        ASSERT_EQ(std::memcmp(fresh, bounded, 4 * sides * sizeof(MeshVertex)), 0);
        Point l = fresh[0].position, h = fresh[0].position;
        for (unsigned i = 1; i < 4 * sides; ++i) {
          const Point& p = fresh[i].position;
          l.x = p.x < l.x ? p.x : l.x, l.y = p.y < l.y ? p.y : l.y, l.z = p.z < l.z ? p.z : l.z;
          h.x = p.x > h.x ? p.x : h.x, h.y = p.y > h.y ? p.y : h.y, h.z = p.z > h.z ? p.z : h.z;
        }
        ASSERT_EQ(std::memcmp(&l, &lo, sizeof l), 0) << lo.x << " " << lo.y << " " << lo.z;
        ASSERT_EQ(std::memcmp(&h, &hi, sizeof h), 0) << hi.x << " " << hi.y << " " << hi.z;
        ASSERT_TRUE(NoNegativeZero(lo) && NoNegativeZero(hi));
        for (float v : {l.x, l.y, l.z, h.x, h.y, h.z}) zeros += v == 0;
      }
      EXPECT_GT(zeros, 1000);
    }
  }
}

// Beside other outputs a mesh file writes in smaller batches, and a .glb's
// JSON, rewritten last through the batch's buffer, is then larger than that
// buffer: it goes in pieces, and the file is the one of the full batch. The
// JSON's room is reserved for the segments announced, so announcing three
// million makes it some 550 KB whatever is drawn.
TEST(MeshWriters, SmallerBatchesWriteTheSameBytes) {
  const auto segments = PlantLike(6000, 5);
  std::string first[2];  // each format's bytes in full batches
  for (const std::size_t batch : {arbolith::ByteBatch::kBytes, std::size_t{128 * 1024},
                                  std::size_t{64 * 1024}}) {
    for (const bool glb : {true, false}) {
      SCOPED_TRACE(std::string(glb ? "glb" : "obj") + ", batch " + std::to_string(batch));
      SeekableSink disk;
      std::unique_ptr<arbolith::MeshWriter> w;
      if (glb) {
        w.reset(new GlbWriter(disk, 3000000, {}, arbolith::HeapMemory(), false, batch));
      } else {
        arbolith::MeshThreads threads;
        threads.batch = batch;
        w.reset(new ObjWriter(disk, 3000000, {}, arbolith::HeapMemory(), threads));
      }
      ASSERT_TRUE(w->Begin());
      for (const auto& s : segments) w->PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
      ASSERT_TRUE(w->Finish());
      if (glb) {
        std::uint32_t json = 0;  // the JSON chunk's length, after the 12-byte header
        std::memcpy(&json, disk.text.data() + 12, 4);
        EXPECT_GT(json, 4 * 128 * 1024u);
      }
      if (batch == arbolith::ByteBatch::kBytes) {
        first[glb] = disk.text;
      } else {
        EXPECT_EQ(disk.text.size(), first[glb].size());
        EXPECT_TRUE(disk.text == first[glb]);
      }
    }
  }
}

// The book turtle's first shape after the crew has formed chunks of
// segments: the crew ends there, and the file is the one formed alone,
// the later cylinders numbered past the triangles' vertices.
TEST(ObjWriter, AShapeAfterTheCrewStartedGivesTheBytesFormedAlone) {
  const auto segments = PlantLike(30000, 3);
  std::string alone;
  for (unsigned formers : {0u, 3u}) {
    SCOPED_TRACE(formers);
    SeekableSink disk;
    arbolith::MeshThreads threads;
    threads.formers = formers;
    threads.crew_after = 16384;
    arbolith::MeshOptions options;
    options.materials = "p.mtl";
    ObjWriter obj(disk, 30000, options, arbolith::HeapMemory(), threads);
    ASSERT_TRUE(obj.Begin());
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& s = segments[i];
      if (i == 25000) {
        obj.PutColour(2);
        obj.PutTriangle({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, {s[0], s[4], s[5] + 1});
      }
      obj.PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
    }
    ASSERT_TRUE(obj.Finish());
    if (formers == 0) {
      alone = disk.text;
      EXPECT_NE(alone.find("usemtl Colour2\n"), std::string::npos);
    } else {
      EXPECT_EQ(disk.text.size(), alone.size());
      EXPECT_TRUE(disk.text == alone);
    }
  }
}

// A plant's mesh formed by a crew of threads, chunk by chunk (.obj), or
// written by a thread of its own (.glb), is the file the writer forms and
// writes alone: the vertex numbers, the blocks and their bounds, the
// left-out count, and a file announced too small failing alike.
TEST(MeshWriters, ACrewFormsTheVeryBytesOfTheWriterAlone) {
  auto segments = PlantLike(30000, 3);
  for (const bool glb : {true, false}) {
    for (const std::uint64_t most : {std::uint64_t{30000}, std::uint64_t{20000}}) {
      if (!glb && most != 30000) continue;  // an .obj has no room to run out of
      std::string alone;
      std::uint64_t kept = 0, left = 0;
      bool whole = false;
      for (unsigned formers : {0u, 1u, 3u}) {
        if (glb && formers == 3) continue;  // a .glb's threads: none, or a writer
        SCOPED_TRACE(std::string(glb ? "glb" : "obj") + ", most " + std::to_string(most) +
                     ", formers " + std::to_string(formers));
        SeekableSink disk;
        std::unique_ptr<arbolith::MeshWriter> w;
        if (glb) {
          w.reset(new GlbWriter(disk, most, {}, arbolith::HeapMemory(), formers == 1));
        } else {
          // The crew from partway, as a run's plan starts it.
          w.reset(new ObjWriter(disk, most, {}, arbolith::HeapMemory(),
                                {formers, formers == 1, arbolith::ByteBatch::kBytes, 16384}));
        }
        ASSERT_TRUE(w->Begin());
        for (const auto& s : segments) w->PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
        const bool finished = w->Finish();
        if (formers == 0) {
          alone = disk.text, kept = w->Kept(), left = w->LeftOut(), whole = finished;
          EXPECT_GT(left, 500u);
          EXPECT_EQ(whole, most == 30000);
          continue;
        }
        EXPECT_EQ(finished, whole);
        EXPECT_EQ(w->Kept(), kept);
        EXPECT_EQ(w->LeftOut(), left);
        EXPECT_EQ(disk.text.size(), alone.size());
        EXPECT_TRUE(disk.text == alone);
      }
    }
  }
  // The .obj of other sides and scales alike: the most sides at a scale
  // that makes the longest numbers (a cylinder's text then fills more than
  // a batch's room), and five, which no loop is unrolled for. Under
  // ThreadSanitizer of the first 8,000 segments, some chunks of each.
  if (arbolith_test::kThreadSanitizer) segments.resize(8000);
  for (const arbolith::MeshOptions options : {Options(arbolith::kMostSides, 1e6), Options(5, 0.5)}) {
    SCOPED_TRACE(std::to_string(options.sides) + " sides");
    std::string alone;
    for (unsigned formers : {0u, 3u}) {
      SeekableSink disk;
      // The crew from the first segment.
      ObjWriter w(disk, 30000, options, arbolith::HeapMemory(), {formers, false});
      ASSERT_TRUE(w.Begin());
      for (const auto& s : segments) w.PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
      ASSERT_TRUE(w.Finish());
      if (formers == 0) {
        alone = disk.text;
        continue;
      }
      EXPECT_EQ(disk.text.size(), alone.size());
      EXPECT_TRUE(disk.text == alone);
    }
  }
}

// Refuses its n-th allocation (from 1), and only that one.
class RefusingOne final : public arbolith::Memory {
 public:
  explicit RefusingOne(int n) : n_(n) {}
  void* Allocate(std::size_t bytes) override {
    return ++count_ == n_ ? nullptr : arbolith::Memory::Allocate(bytes);
  }
  int count_ = 0;

 private:
  int n_;
};

// Whatever buffer or thread is refused, a writer that began writes the file
// it writes alone: the threads are only ever a way to the same bytes.
TEST(MeshWriters, ARefusedThreadOrBufferLeavesTheSameFile) {
  const auto segments = PlantLike(24000, 5);
  for (const bool glb : {true, false}) {
    const arbolith::MeshThreads threads{glb ? 0u : 3u, glb, arbolith::ByteBatch::kBytes, 16384};
    std::string alone;
    int allocations = 0;
    for (int refused = 0; refused <= allocations + 1; ++refused) {
      SCOPED_TRACE(std::string(glb ? "glb" : "obj") + ", allocation " + std::to_string(refused));
      RefusingOne memory(refused);
      SeekableSink disk;
      std::unique_ptr<arbolith::MeshWriter> w;
      if (glb) {
        w.reset(new GlbWriter(disk, 24000, {}, memory, refused != 0));
      } else {
        w.reset(new ObjWriter(disk, 24000, {}, memory,
                              refused == 0 ? arbolith::MeshThreads{} : threads));
      }
      if (!w->Begin()) {
        EXPECT_LE(refused, 2);  // the batch, the bounds
        EXPECT_FALSE(w->Finish());
        continue;
      }
      for (const auto& s : segments) w->PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
      EXPECT_TRUE(w->Finish());
      if (refused == 0) {
        alone = disk.text;
        // Counted with the threads: every allocation they ask for is refused in turn.
        RefusingOne count(-1);
        SeekableSink other;
        std::unique_ptr<arbolith::MeshWriter> t;
        if (glb) {
          t.reset(new GlbWriter(other, 24000, {}, count, true));
        } else {
          t.reset(new ObjWriter(other, 24000, {}, count, threads));
        }
        ASSERT_TRUE(t->Begin());
        for (const auto& s : segments) t->PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
        ASSERT_TRUE(t->Finish());
        allocations = count.count_;
        EXPECT_GT(allocations, 3);
        EXPECT_TRUE(other.text == alone);
        continue;
      }
      EXPECT_TRUE(disk.text == alone);
    }
  }
}

// Each block's bounds are those of its positions taken one by one, in
// order, to the last digit: a plant with jumps and coordinates near the
// float range's end, read back from the file, and rings of the least
// radius about the y axis, unscaled, whose x and z are that radius or
// zeros (none of them -0, whatever the signs of the ends), and whose
// least y is a zero.
TEST(GlbWriter, EachBlocksBoundsAreThoseOfItsVerticesOneByOne) {
  std::vector<std::array<float, 7>> zeros;
  const float tiny = 0x1p-149f;
  for (int i = 0; i < 100; ++i) {
    const float y = static_cast<float>(i);
    zeros.push_back({i % 3 == 0 ? -0.0f : 0.0f, y, 0, 0, y + 1, i % 2 == 0 ? -0.0f : 0.0f,
                     i % 5 < 2 ? -tiny : tiny});
  }
  const auto plant = PlantLike(30000, 11);
  for (const std::uint64_t most : {std::uint64_t{30000}, std::uint64_t{70000}, std::uint64_t{0}}) {
    SCOPED_TRACE(most);  // 12 sides, 6, and the zeros (12)
    SeekableSink disk;
    GlbWriter glb(disk, most == 0 ? 100 : most,
                  Options(0, most == 0 ? 1.0 : arbolith::kDefaultScale));
    ASSERT_TRUE(glb.Begin());
    for (const auto& s : most == 0 ? zeros : plant) {
      glb.PutSegment({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6]);
    }
    ASSERT_TRUE(glb.Finish());
    const Glb g = ReadGlb(disk.text);
    const std::size_t corners = 4 * glb.Sides();
    const std::size_t block = 65535 / corners;
    const std::vector<Point> p = Positions(g.bin, static_cast<std::size_t>(glb.Kept() * corners));
    std::size_t at = 0;
    int zero_bounds = 0;
    for (std::size_t first = 0; first < p.size(); first += block * corners) {
      const std::size_t last = std::min(p.size(), first + block * corners);
      Point lo = p[first], hi = p[first];
      for (std::size_t i = first; i < last; ++i) {
        ASSERT_TRUE(NoNegativeZero(p[i])) << i;
        lo.x = p[i].x < lo.x ? p[i].x : lo.x;
        lo.y = p[i].y < lo.y ? p[i].y : lo.y;
        lo.z = p[i].z < lo.z ? p[i].z : lo.z;
        hi.x = p[i].x > hi.x ? p[i].x : hi.x;
        hi.y = p[i].y > hi.y ? p[i].y : hi.y;
        hi.z = p[i].z > hi.z ? p[i].z : hi.z;
      }
      for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) zero_bounds += v == 0;
      const std::string bounds = "\"min\":[" + Exact(lo.x) + "," + Exact(lo.y) + "," + Exact(lo.z) +
                                 "],\"max\":[" + Exact(hi.x) + "," + Exact(hi.y) + "," + Exact(hi.z) + "]";
      at = g.json.find("\"min\":", at);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(g.json.compare(at, bounds.size(), bounds), 0) << g.json.substr(at, bounds.size());
      ++at;
    }
    EXPECT_EQ(g.json.find("\"min\":", at), std::string::npos);
    if (most == 0) {
      EXPECT_EQ(glb.Kept(), 100u);
      EXPECT_EQ(zero_bounds, 1);  // y's least
    }
  }
}

// No -0 anywhere in a .glb, its positions, its normals or its JSON, nor in
// an .obj's text: segments from ends of every sign of zero along each axis
// and both ways, of a radius of either sign, the least or not: scaled to
// nothing, the least one's rings are points, and left out.
TEST(MeshWriters, NoNegativeZeroWhateverTheSignsOfTheSegment) {
  for (const double scale : {1.0, 0.01}) {
    SeekableSink glb_disk, obj_disk;
    GlbWriter glb(glb_disk, 2000, Options(0, scale));
    ObjWriter obj(obj_disk, 2000, Options(0, scale));
    ASSERT_TRUE(glb.Begin());
    ASSERT_TRUE(obj.Begin());
    for (const float length : {1.0f, -1.0f}) {
      for (unsigned signs = 0; signs < 128; ++signs) {
        float v[7];
        for (unsigned k = 0; k < 7; ++k) v[k] = (signs >> k & 1) != 0 ? -0.0f : 0.0f;
        v[6] = v[6] == 0 && std::signbit(v[6]) ? -0x1p-149f : 1;
        for (unsigned axis = 0; axis < 3; ++axis) {
          float end[3] = {v[3], v[4], v[5]};
          end[axis] = length;
          glb.PutSegment({v[0], v[1], v[2]}, {end[0], end[1], end[2]}, v[6]);
          obj.PutSegment({v[0], v[1], v[2]}, {end[0], end[1], end[2]}, v[6]);
        }
      }
    }
    ASSERT_TRUE(glb.Finish());
    ASSERT_TRUE(obj.Finish());
    EXPECT_EQ(glb.Kept(), scale == 1.0 ? 768u : 384u);
    EXPECT_EQ(obj.Kept(), glb.Kept());
    const Glb g = ReadGlb(glb_disk.text);
    const std::size_t n = static_cast<std::size_t>(glb.Kept() * 4 * glb.Sides());
    for (const MeshVertex& m : Vertices(g.bin, n)) {
      ASSERT_TRUE(NoNegativeZero(m.position) && NoNegativeZero(m.normal));
    }
    for (const char* minus : {"-0,", "-0]"}) {
      EXPECT_EQ(g.json.find(minus), std::string::npos) << minus;
    }
    EXPECT_EQ(obj_disk.text.find("-0.000000"), std::string::npos);
  }
}

}  // namespace
