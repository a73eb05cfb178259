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

// What a "[" saves and its "]" brings back: every part of the turtle's
// state that a command changes. It is kept small, as a deep nesting holds
// 65,535 of them: the turn steps, which no command changes, and the level,
// which is the count of saved states, are the turtle's own.
struct TurtleState {
  Point position;   // the next segment starts here
  Heading heading;  // degrees
  float radius;     // radius of every drawn segment, scene units
  float length;     // length of every drawn segment, scene units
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
  bool pushstats() { return saved_.push(state_) || saved_.size() == kMaxLevel; }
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
  void in() { state_.heading.yzarc = state_.heading.yzarc - yzanglen_; }
  void out() { state_.heading.yzarc = state_.heading.yzarc + yzanglen_; }
  void right() { state_.heading.xzarc = state_.heading.xzarc - xzanglen_; }
  void left() { state_.heading.xzarc = state_.heading.xzarc + xzanglen_; }
  // One segment of length along the heading, handed to the sink; the
  // turtle moves to its end.
  void draw();

  const TurtleState& state() const { return state_; }
  float xzanglen() const { return xzanglen_; }
  float yzanglen() const { return yzanglen_; }
  // States on the branch stack.
  std::uint16_t level() const { return static_cast<std::uint16_t>(saved_.size()); }
  // True when n more saves need no allocation: each is certain to be kept.
  bool canpush(std::size_t n) const { return saved_.size() + n <= saved_.room(); }
  // The directions of new headings from feed, as far as it has them ready
  // (see DirectionFeed); null: computed here.
  void takefrom(DirectionFeed* feed) { directions_.takefrom(feed); }
  // The cache a walk ahead starts from, copied before the walk.
  const DirectionCache& directions() const { return directions_; }
  // For a stretch of commands whose outcome is known to be this heading.
  void setheading(const Heading& h) { state_.heading = h; }

 private:
  TurtleState state_;
  const float xzanglen_ = 30;  // step of left and right, degrees
  const float yzanglen_ = 30;  // step of in and out, degrees
  // Invariant: at most kMaxLevel states, so level() fits its 16 bits.
  Stack<TurtleState> saved_;
  SegmentSink& sink_;
  DirectionCache directions_;  // of recent headings
};

}  // namespace arbolith

#endif
