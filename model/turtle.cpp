#include "model/turtle.h"

namespace arbolith {

Turtle::Turtle(SegmentSink& sink, Memory& memory)
    : state_{{0, 0, 0}, Heading(), 2, 10}, saved_(memory, kMaxLevel), sink_(sink) {}

bool Turtle::reserve(int records) {
  return records < 1 || saved_.reserve(static_cast<std::size_t>(records));
}

void Turtle::draw() {
  const Direction d = directions_.get(state_.heading);
  const Point& p = state_.position;
  const Point end{ExtMulAddToFloat(state_.length, d.x, p.x),
                  ExtMulAddToFloat(state_.length, d.y, p.y),
                  ExtMulAddToFloat(state_.length, d.z, p.z)};
  sink_.segment(p, end, state_.radius);
  state_.position = end;
}

}  // namespace arbolith
