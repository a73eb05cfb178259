#include "driver/grower/interpreter.h"

#include "driver/grower/walk.h"

namespace arbolith {

bool Interpreter::Reserve() {
  return depth_ < 1 || cursors_.Reserve(static_cast<std::size_t>(depth_));
}

// What both ways of interpreting share: the count of segments, the watch,
// and the echo.
struct Interpreter::Shared {
  Interpreter& in;
  // The only cost per segment: a counter and a test.
  bool Counted() { return (++in.drawn_ & (GrowthWatch::kEvery - 1)) != 0 || in.watch_ == nullptr; }
  bool Proceed() {
    in.stopped_ = !in.watch_->Proceed(in.drawn_);
    return !in.stopped_;
  }
  void Echo(const char* text, std::size_t n) { in.echo_.Write(text, n); }
  void Put(char c) { in.echo_.Put(c); }
  void Write(const char* text) { in.echo_.Write(text); }
};

// On the turtle itself.
struct Interpreter::OnTurtle : Shared {
  Turtle& turtle;
  const char* text;

  // Only where no save of the stretch can need the stack to grow: its
  // brackets are then only skipped.
  bool Steer(Stretch& s, int pos) {
    if (!turtle.CanSave(s.nesting)) return false;
    turtle.SetHeading(
        Steered(s, text, pos, turtle.State().heading, turtle.XzStep(), turtle.YzStep()));
    return true;
  }
  bool Draw() {
    turtle.Draw();
    return Counted();
  }
  void Turn(char c) { turtle.Turn(c); }
  bool Save() {
    // Drawing on would draw a different plant: it ends here.
    if (turtle.SaveState()) return true;
    in.starved_ = true;
    return false;
  }
  void Restore() { turtle.RestoreState(); }
  void Modify(char c, char argument) { turtle.Modify(c, argument); }
};

// Handing the commands to the drawing thread. The turtle's branch stack
// is followed by its count and room: a save within the room needs no
// allocation on the drawing thread, and one past it settles the drawing
// and is made here, on the turtle itself, so that a refusal ends the
// plant and the echo at the very "[" it ends them at without the split.
struct Interpreter::OnDrawing : Shared {
  DrawingThread& drawing;
  DrawOps& ops;
  std::size_t level;  // states on the turtle's branch stack, once drawn
  std::size_t room;   // states it holds without allocating

  bool Steer(Stretch& s, int pos) {
    if (level + s.nesting > room) return false;
    ops.Steer(pos);
    return true;
  }
  bool Draw() {
    ops.Command('d');
    return Counted();
  }
  void Turn(char c) { ops.Command(c); }
  bool Save() {
    if (level < room || level == Turtle::kMaxLevel) {
      if (level < room) ++level;  // at the limit the save is ignored
      ops.Command('[');
      return true;
    }
    drawing.Settle();
    if (!in.turtle_.SaveState()) {
      in.starved_ = true;
      return false;
    }
    ++level;
    room = in.turtle_.SaveRoom();
    return true;
  }
  void Restore() {
    if (level > 0) --level;
    ops.Command(']');
  }
  void Modify(char c, char argument) { ops.Modify(c, argument); }
};

template <class Steps>
void Interpreter::Walk(int deep, Steps& steps) {
  PlanStretches(seed_, stretches_);
  seed_.Seek(WalkSeed(seed_.Text(), seed_.Length(), stretches_, deep, depth_, cursors_, steps));
}

void Interpreter::GrowPlant(int deep) {
  OnTurtle steps{{*this}, turtle_, seed_.Text()};
  Walk(deep, steps);
}

void Interpreter::GrowPlant(int deep, DrawingThread& drawing) {
  // Nothing is handed on yet: the turtle is still this thread's to read.
  OnDrawing steps{{*this}, drawing, drawing.Ops(), turtle_.Level(), turtle_.SaveRoom()};
  Walk(deep, steps);
}

}  // namespace arbolith
