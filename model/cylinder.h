// The mesh of one drawn segment, shared by every mesh file the program
// writes: a closed cylinder of `sides` sides around the segment, in the
// frame of mesh tools (+y up; the scene file's z mirrored, so that the mesh
// looks as the render does; one scene unit is one metre).
//
// Its 2 * sides vertices are the start's ring, then the end's ring, each
// going counter-clockwise seen from beyond the end; its faces are one quad
// (two triangles) a side and two fan-triangulated caps, all wound
// counter-clockwise seen from outside: 4 * sides - 4 triangles, or, as
// polygons, sides quads and two caps of sides corners. No normals: clients
// compute flat ones, and normals would more than double the bytes.
#ifndef ARBOLITH_MODEL_CYLINDER_H
#define ARBOLITH_MODEL_CYLINDER_H

#include <cstdint>

#include "model/turtle.h"

namespace arbolith {

// Sides of every cylinder of a plant of at most `segments` segments: 12 up
// to 65,536 segments, 6 above, so that a million-segment plant's mesh stays
// near 12 vertices (144 bytes of positions) a segment.
constexpr std::uint64_t kManySidesUpTo = 65536;
constexpr unsigned kManySides = 12;
constexpr unsigned kFewSides = 6;
constexpr unsigned kMostSides = kManySides;
inline unsigned SidesFor(std::uint64_t segments) {
  return segments <= kManySidesUpTo ? kManySides : kFewSides;
}

// The ring vertices of one segment, 2 * sides of them, at out. False, with
// out's contents unspecified, when no mesh can hold the segment: its ends
// are equal (a length scaled to zero), or an end, the radius or a vertex is
// infinite or NaN. sides is kManySides or kFewSides. IEEE + - * / and sqrt
// alone, in doubles rounded once to float, so every machine gives the same
// bits.
bool CylinderVertices(const Point& start, const Point& end, float radius, unsigned sides,
                      Point* out);

struct CylinderAxis;  // a segment's ends and axis in the mesh frame

// CylinderVertices with the offsets of the latest rings kept by their
// axis and radius: a plant's segments repeat a few directions, and their
// axes, the exact differences of their ends, repeat with them (97 of 100
// in the bush). A hit gives the very bits of the offsets worked out anew,
// so the same vertices.
class RingMemo {
 public:
  RingMemo();
  bool Vertices(const Point& start, const Point& end, float radius, unsigned sides, Point* out);
  // As Vertices, and the least and greatest of the vertices' coordinates,
  // each the first of equal ones in the vertices' order (a -0 before a 0
  // is the least): those of the ends moved by the least and greatest
  // offsets, rounding being monotone, where no bound is a zero; else the
  // vertices taken one by one.
  bool VerticesAndBounds(const Point& start, const Point& end, float radius, unsigned sides,
                         Point* out, Point& lo, Point& hi);

 private:
  static constexpr int kSlotBits = 8;
  struct Entry {
    std::uint64_t ax, ay, az;  // the axis's bits
    std::uint32_t radius;      // the radius's bits
    unsigned sides;
    double d[kMostSides][3];  // the offsets, the first `sides` of them
    double least[3], most[3];  // of them, in each coordinate
  };
  // The entry of an axis and radius, its offsets worked out on a miss.
  Entry& Find(const CylinderAxis& a, float radius, unsigned sides);
  Entry entries_[1 << kSlotBits];  // direct-mapped by a hash of the key
};

// Whether CylinderVertices would hold the segment, without its vertices
// for all but segments beyond 2^126 from the origin or of such a radius.
bool CylinderHolds(const Point& start, const Point& end, float radius, unsigned sides);

// Triangles of one cylinder as corner indices from its first vertex: 3 *
// (4 * sides - 4) of them at out.
void CylinderTriangles(unsigned sides, std::uint16_t* out);
inline unsigned TrianglesOf(unsigned sides) { return 4 * sides - 4; }

}  // namespace arbolith

#endif
