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
  virtual void PutSegment(const Point& start, const Point& end, float radius) = 0;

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
  bool Reserve(int records);

  // Saves the whole state (position, heading, radius, length); ignored at
  // kMaxLevel open states. False, saving nothing, when more room is
  // refused: the "]" to come would restore another state than this one, so
  // the caller must not draw on.
  bool SaveState() { return saved_.Push(state_) || saved_.Size() == kMaxLevel; }
  // Restores the last saved state; ignored when none is open.
  void RestoreState() {
    if (!saved_.Empty()) saved_.Pop(state_);
  }
  void ScaleLength(float lenmod) { state_.length = ExtScaleByTenths(state_.length, lenmod); }
  void ScaleRadius(float radmod) { state_.radius = ExtScaleByTenths(state_.radius, radmod); }
  void ScaleXzArc(float angmod) { state_.heading.Scale('X', angmod); }
  void ScaleYzArc(float angmod) { state_.heading.Scale('Y', angmod); }
  // The tenths a modifier's argument character gives: its value less
  // that of '0', as a signed byte.
  static float Tenths(char argument) {
    return static_cast<float>(static_cast<signed char>(argument) - '0');
  }
  // L, R, X or Y by the tenths of its argument character: the length, the
  // radius, the first or the second angle scaled.
  void Modify(char command, char argument) {
    const float v = Tenths(argument);
    if (command == 'L') ScaleLength(v);
    if (command == 'R') ScaleRadius(v);
    state_.heading.Scale(command, v);
  }
  // The turn a command names (i and o in and out, l and r left and right);
  // any other command leaves the heading as it is.
  void Turn(char command) { state_.heading.Turn(command, xz_step_, yz_step_); }
  // One segment of length along the heading, handed to the sink; the
  // turtle moves to its end.
  void Draw();

  const TurtleState& State() const { return state_; }
  float XzStep() const { return xz_step_; }
  float YzStep() const { return yz_step_; }
  // States on the branch stack.
  std::uint16_t Level() const { return static_cast<std::uint16_t>(saved_.Size()); }
  // True when n more saves need no allocation: each is certain to be kept.
  bool CanSave(std::size_t n) const { return saved_.Size() + n <= saved_.Room(); }
  // States the branch stack holds without allocating.
  std::size_t SaveRoom() const { return saved_.Room(); }
  // The directions of new headings from feed, as far as it has them ready
  // (see DirectionFeed); null: computed here.
  void TakeFrom(DirectionFeed* feed) { directions_.TakeFrom(feed); }
  // The cache a walk ahead starts from, copied before the walk.
  const DirectionCache& Directions() const { return directions_; }
  // For a stretch of commands whose outcome is known to be this heading.
  void SetHeading(const Heading& h) { state_.heading = h; }

 private:
  TurtleState state_;
  const float xz_step_ = 30;  // step of left and right, degrees
  const float yz_step_ = 30;  // step of in and out, degrees
  // Invariant: at most kMaxLevel states, so Level() fits its 16 bits.
  Stack<TurtleState> saved_;
  SegmentSink& sink_;
  DirectionCache directions_;  // of recent headings
};

}  // namespace arbolith

#endif
