// The turtle: its state, the branch stack, and the drawing of segments.
// It draws into a SegmentSink and does no I/O of its own.
#ifndef ARBOLITH_MODEL_TURTLE_H
#define ARBOLITH_MODEL_TURTLE_H

#include <cstdint>

#include "model/direction_cache.h"
#include "model/heading.h"
#include "model/stack.h"
#include "numeric/extended.h"
#include "platform/memory.h"

namespace arbolith {

struct Point {
  float x;  // scene units
  float y;  // scene units; the up axis
  float z;  // scene units
};

// One complete turtle state: what a "[" saves and its "]" brings back.
struct TurtleState {
  Point position;       // the next segment starts here
  Heading heading;      // degrees
  float radius;         // radius of every drawn segment, scene units
  float length;         // length of every drawn segment, scene units
  float xzanglen;       // step of left and right, degrees
  float yzanglen;       // step of in and out, degrees
  std::uint16_t level;  // states on the branch stack
};

// Receives every segment the turtle draws, in drawing order.
class SegmentSink {
 public:
  virtual void segment(const Point& start, const Point& end, float radius) = 0;

 protected:
  ~SegmentSink() = default;
};

class Turtle {
 public:
  static constexpr std::uint32_t kMaxLevel = 65535;  // level is a 16-bit count

  // At the origin, heading up (+y), length 10, radius 2, turn steps 30.
  explicit Turtle(SegmentSink& sink, Memory& memory = HeapMemory());

  // Room on the branch stack for records states; false when it was refused.
  // A count below 1 asks for nothing and succeeds. The stack grows past
  // this room when brackets nest deeper.
  bool reserve(int records);

  // Saves the whole state, level included; ignored at kMaxLevel open
  // states. False, saving nothing, when more room is refused: the "]" to
  // come would restore another state than this one, so the caller must not
  // draw on.
  bool pushstats() {
    if (saved_.push(state_)) {
      ++state_.level;
      return true;
    }
    return saved_.size() == kMaxLevel;
  }
  // Restores the last saved state; ignored when none is open.
  void popstats() {
    if (!saved_.empty()) saved_.pop(state_);
  }
  void modlength(float lenmod) { state_.length = ExtScaleByTenths(state_.length, lenmod); }
  void modradius(float radmod) { state_.radius = ExtScaleByTenths(state_.radius, radmod); }
  void modxzang(float angmod) {
    state_.heading.xzarc = ExtScaleByTenths(state_.heading.xzarc, angmod);
  }
  void modyzang(float angmod) {
    state_.heading.yzarc = ExtScaleByTenths(state_.heading.yzarc, angmod);
  }
  void in() { state_.heading.yzarc = state_.heading.yzarc - state_.yzanglen; }
  void out() { state_.heading.yzarc = state_.heading.yzarc + state_.yzanglen; }
  void right() { state_.heading.xzarc = state_.heading.xzarc - state_.xzanglen; }
  void left() { state_.heading.xzarc = state_.heading.xzarc + state_.xzanglen; }
  // One segment of length along the heading, handed to the sink; the
  // turtle moves to its end.
  void draw();

  const TurtleState& state() const { return state_; }
  // True when n more saves need no allocation: each is certain to be kept.
  bool canpush(std::size_t n) const { return saved_.size() + n <= saved_.room(); }
  // For a stretch of commands whose outcome is known to be this heading.
  void setheading(const Heading& h) { state_.heading = h; }

 private:
  // Invariant: state_.level == saved_.size(), so the saved state on top
  // carries the level it will restore.
  TurtleState state_;
  Stack<TurtleState> saved_;
  SegmentSink& sink_;
  DirectionCache directions_;  // of recent headings
};

}  // namespace arbolith

#endif
