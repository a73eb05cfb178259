#include "driver/grower/growth.h"

#include "driver/grower/interpreter.h"

namespace arbolith {

Grown Grow(Echo& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
           GrowthWatch* watch) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.Reserve();
  if (!have_cursors) echo.Write("Sorry! Not enough memory.");
  const bool have_stack = turtle.Reserve(depth);
  if (!have_stack) echo.Write("Sorry! Not enough memory.");
  if (!have_cursors || !have_stack) return Grown::kRefused;
  interpreter.GrowPlant(1);
  return interpreter.Starved() ? Grown::kStarved : Grown::kWhole;
}

}  // namespace arbolith
