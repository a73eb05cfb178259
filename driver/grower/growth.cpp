#include "driver/grower/growth.h"

#include "driver/grower/interpreter.h"

namespace arbolith {

bool Grow(Echo& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
          GrowthWatch* watch) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.reserve();
  if (!have_cursors) echo.write("Sorry! Not enough memory.");
  if (!turtle.reserve(depth)) {
    echo.write("Sorry! Not enough memory.");
  } else if (have_cursors) {
    interpreter.GrowPlant(1);
  }
  return !interpreter.starved();
}

}  // namespace arbolith
