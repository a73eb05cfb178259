#include "driver/growth.h"

#include "driver/interpreter.h"

namespace arbolith {

Grown Grow(Console& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
           GrowthWatch* watch) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.reserve();
  if (!have_cursors) echo.write("Sorry! Not enough memory.");
  const bool have_stack = turtle.reserve(depth);
  if (!have_stack) echo.write("Sorry! Not enough memory.");
  if (!have_cursors || !have_stack) return Grown::kRefused;
  interpreter.GrowPlant(1);
  return interpreter.starved() ? Grown::kStarved : Grown::kWhole;
}

}  // namespace arbolith
