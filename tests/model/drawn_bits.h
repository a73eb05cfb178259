// What a turtle drew, as bits: for the tests that compare two ways of
// drawing the same plant byte for byte.
#ifndef ARBOLITH_TESTS_MODEL_DRAWN_BITS_H
#define ARBOLITH_TESTS_MODEL_DRAWN_BITS_H

#include <cstdint>
#include <string>

#include "model/shape_sink.h"
#include "model/turtle.h"

namespace arbolith_test {

// The bits of every segment, triangle and colour drawn, in order.
class DrawnBits final : public arbolith::SegmentSink, public arbolith::ShapeSink {
 public:
  void PutSegment(const arbolith::Point& a, const arbolith::Point& b, float r) override {
    const float values[] = {a.x, a.y, a.z, b.x, b.y, b.z, r};
    text.append(reinterpret_cast<const char*>(values), sizeof values);
    ++segments;
  }
  void PutColour(unsigned colour) override { text += "c" + std::to_string(colour); }
  void PutTriangle(const arbolith::Point& a, const arbolith::Point& b,
                   const arbolith::Point& c) override {
    const arbolith::Point corners[] = {a, b, c};
    text += "t";
    text.append(reinterpret_cast<const char*>(corners), sizeof corners);
  }
  std::string text;
  std::uint64_t segments = 0;
};

}  // namespace arbolith_test

#endif
