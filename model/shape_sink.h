// What the book's turtle draws beside its segments: the colour they and
// its polygons take, and the triangles of its polygons.
#ifndef ARBOLITH_MODEL_SHAPE_SINK_H
#define ARBOLITH_MODEL_SHAPE_SINK_H

#include "model/turtle.h"

namespace arbolith {

// The most colour indices: 0 is the plant's own texture, 1 to
// kColours - 1 the palette's entries.
constexpr unsigned kColours = 256;

// Receives, in the word's order and interleaved with the segments of the
// same turtle's SegmentSink, every change of colour and every triangle.
class ShapeSink {
 public:
  // The colour index (below kColours) of every segment and triangle from
  // here on; 0 until the first call. Called only when it changes.
  virtual void PutColour(unsigned colour) = 0;
  // One triangle of a polygon, its corners in the polygon's order, not in
  // a line.
  virtual void PutTriangle(const Point& a, const Point& b, const Point& c) = 0;

 protected:
  ~ShapeSink() = default;
};

}  // namespace arbolith

#endif
