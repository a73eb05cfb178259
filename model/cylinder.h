// The mesh of one drawn segment, shared by every mesh file the program
// writes: a closed cylinder of `sides` sides around the segment, in the
// frame of mesh tools (+y up; the scene file's z mirrored, so that the mesh
// looks as the render does), its ends and radius multiplied by the mesh's
// scale (metres a scene unit).
//
// Its 4 * sides vertices, each a position and a unit normal, are four rings
// of `sides`, each going counter-clockwise seen from beyond the end:
//   0 .. sides - 1            the sides' start ring, normals across the axis
//   sides .. 2 sides - 1      the sides' end ring, the same normals
//   2 sides .. 3 sides - 1    the start cap: the start ring's positions,
//                             every normal against the axis
//   3 sides .. 4 sides - 1    the end cap: the end ring's positions, every
//                             normal along the axis
// so that the sides shade smooth and the caps flat, neither darkening the
// other. Its faces are one quad (two triangles) a side and two
// fan-triangulated caps, all wound counter-clockwise seen from outside:
// 4 * sides - 4 triangles, or, as polygons, sides quads and two caps of
// sides corners. No coordinate of a position or a normal is -0.
#ifndef ARBOLITH_MODEL_CYLINDER_H
#define ARBOLITH_MODEL_CYLINDER_H

#include <cstdint>

#include "model/turtle.h"

namespace arbolith {

// The sides a mesh may be asked for, and those it has when not asked: 12
// up to 65,536 segments, 6 above, so that a million-segment plant's .glb
// stays near 24 vertices (576 bytes) a segment.
constexpr unsigned kLeastSides = 3;
constexpr unsigned kMostSides = 24;
constexpr std::uint64_t kManySidesUpTo = 65536;
constexpr unsigned kManySides = 12;
constexpr unsigned kFewSides = 6;
inline unsigned SidesFor(std::uint64_t segments) {
  return segments <= kManySidesUpTo ? kManySides : kFewSides;
}
inline unsigned VerticesOf(unsigned sides) { return 4 * sides; }
inline unsigned TrianglesOf(unsigned sides) { return 4 * sides - 4; }

// Metres of the mesh a scene unit, unless asked otherwise: the turtle's
// first segment, 10 units long and 2 in radius, becomes a twig of 10 cm,
// and the plants of a few levels shrubs and trees of a few metres, which a
// mesh tool's default camera frames.
constexpr double kDefaultScale = 0.01;

// What a face asks of its mesh files.
struct MeshOptions {
  unsigned sides = 0;            // kLeastSides .. kMostSides; 0: SidesFor(the plant's size)
  double scale = kDefaultScale;  // metres a scene unit: finite and above 0
  // The .obj's material library, as its mtllib line names it (a file name
  // beside the .obj, without line ends); null: none, and no material.
  const char* materials = nullptr;
};

// The shape of a mesh of at most `most` segments for the options.
class CylinderShape;
CylinderShape ShapeFor(const MeshOptions& options, std::uint64_t most);

struct MeshVertex {
  Point position;  // metres
  Point normal;    // a unit vector, to rounding
};

// The shape of every cylinder of one mesh file: its sides, the points of
// its ring on the unit circle, and its scale.
class CylinderShape {
 public:
  // sides: kLeastSides .. kMostSides. The ring's points are exact where a
  // twelfth of a turn is a multiple of a side's (3, 4, 6, 12 sides), and
  // else the project's correctly rounded sine and cosine of the reduced
  // angle, with the exact symmetries of the quarter turns; either way the
  // same bits on every machine.
  CylinderShape(unsigned sides, double scale);
  unsigned Sides() const { return sides_; }
  double Scale() const { return scale_; }
  double Cos(unsigned k) const { return ring_[k][0]; }
  double Sin(unsigned k) const { return ring_[k][1]; }

 private:
  unsigned sides_;
  double scale_;
  double ring_[kMostSides][2];  // cosine and sine of k / sides of a turn
};

inline CylinderShape ShapeFor(const MeshOptions& options, std::uint64_t most) {
  return CylinderShape(options.sides != 0 ? options.sides : SidesFor(most), options.scale);
}

// The vertices of one segment, VerticesOf(sides) of them, at out. False,
// with out's contents unspecified, when no mesh can hold the segment: its
// ends are equal (a length scaled to zero), its radius is zero or too
// small for the floats at its ends (each ring rounds to one point, every
// face of no area), or an end, the radius or a vertex is infinite or NaN.
// IEEE + - * / and sqrt alone, in doubles rounded once to float, so every
// machine gives the same bits.
bool CylinderVertices(const Point& start, const Point& end, float radius,
                      const CylinderShape& shape, MeshVertex* out);

struct CylinderAxis;  // a segment's ends and axis in the mesh frame

// CylinderVertices with the directions of the latest rings kept by their
// axis: a plant's segments repeat a few directions, and their axes, the
// exact differences of their ends, repeat with them. A hit gives the very
// bits of the directions worked out anew, so the same vertices. One shape
// for the memo's life.
class RingMemo {
 public:
  explicit RingMemo(const CylinderShape& shape);
  bool Vertices(const Point& start, const Point& end, float radius, MeshVertex* out);
  // As Vertices, and the least and greatest of the positions' coordinates
  // (no bound is -0): those of the ends moved by the least and greatest
  // offsets, rounding being monotone, where no bound is a zero; else the
  // positions taken one by one.
  bool VerticesAndBounds(const Point& start, const Point& end, float radius, MeshVertex* out,
                         Point& lo, Point& hi);
  const CylinderShape& Shape() const { return shape_; }

 private:
  static constexpr int kSlotBits = 7;
  struct Entry {
    std::uint64_t ax, ay, az;  // the axis's bits; all 0: no axis
    double w[kMostSides][3];   // the ring's directions, the first `sides` of them
    double least[3], most[3];  // of them, in each coordinate
    Point along;               // the axis's direction: the end cap's normal
    Point against;             // and the start cap's
  };
  // The entry of an axis, its directions worked out on a miss.
  Entry& Find(const CylinderAxis& a);
  CylinderShape shape_;
  Entry entries_[1 << kSlotBits];  // direct-mapped by a hash of the key
};

// Whether CylinderVertices would hold the segment, without its vertices
// for all but segments beyond 2^126 from the origin or of such a radius,
// or of a radius below 2^-16 of their ends' coordinates.
bool CylinderHolds(const Point& start, const Point& end, float radius, const CylinderShape& shape);

// One triangle of the book turtle's polygons in the mesh frame, at out:
// its three corners scaled and z mirrored, each with the face's unit
// normal, the corners counter-clockwise seen from where it points. False,
// with out's contents unspecified, when no mesh can hold it: a corner is
// not finite, or the corners, rounded, span no area. No coordinate is -0.
bool TriangleVertices(const Point& a, const Point& b, const Point& c, const CylinderShape& shape,
                      MeshVertex* out);

// Triangles of one cylinder as corner indices from its first vertex: 3 *
// TrianglesOf(sides) of them at out.
void CylinderTriangles(unsigned sides, std::uint16_t* out);

}  // namespace arbolith

#endif
