#include "driver/grower/growth.h"

#include "driver/grower/drawing_thread.h"
#include "driver/grower/interpreter.h"
#include "driver/grower/scout.h"

namespace arbolith {

Grown Grow(Echo& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
           GrowthWatch* watch, bool ahead, bool split) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.Reserve();
  if (!have_cursors) echo.Write("Sorry! Not enough memory.");
  const bool have_stack = turtle.Reserve(depth);
  if (!have_stack) echo.Write("Sorry! Not enough memory.");
  if (!have_cursors || !have_stack) return Grown::kRefused;
  // The walk ahead starts from the turtle as it is, before it is the
  // drawing thread's; it ends after the drawing, which takes from its feed.
  Scout::Handle scout;
  if (ahead) scout = Scout::Start(seed, depth, turtle, memory);
  DrawingThread::Handle drawing;
  if (split) drawing = DrawingThread::Start(seed, turtle, memory);
  if (drawing.Started()) {
    interpreter.GrowPlant(1, *drawing);
    drawing.Finish();
  } else {
    interpreter.GrowPlant(1);
  }
  scout.Finish();
  return interpreter.Starved() ? Grown::kStarved : Grown::kWhole;
}

}  // namespace arbolith
