/*
 * Turns heading and length into segments for the sink.
 */
#include "model/turtle.h"

namespace arbolith {

Turtle::Turtle(SegmentSink& sink, Memory& memory)
    : state_{{0, 0, 0}, Heading(), 2, 10}, saved_(memory, kMaxLevel), sink_(sink) {}

bool Turtle::Reserve(int records) {
  // A negative count would turn huge in the cast.
  return records < 1 || saved_.Reserve(static_cast<std::size_t>(records));
}

void Turtle::Draw() {
  const Direction d = directions_.Get(state_.heading);
  const Point& p = state_.position;
  const Point end{ExtMulAddToFloat(state_.length, d.x, p.x),
                  ExtMulAddToFloat(state_.length, d.y, p.y),
                  ExtMulAddToFloat(state_.length, d.z, p.z)};
  // p aliases state_.position, so the sink must be called before the move overwrites it.
  sink_.PutSegment(p, end, state_.radius);
  state_.position = end;
}

}  // namespace arbolith
