#include "driver/grower/growth.h"

#include "driver/grower/interpreter.h"

namespace arbolith {

bool Grow(Echo& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
          GrowthWatch* watch) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.Reserve();
  if (!have_cursors) echo.Write("Sorry! Not enough memory.");
  if (!turtle.Reserve(depth)) {
    echo.Write("Sorry! Not enough memory.");
  } else if (have_cursors) {
    interpreter.GrowPlant(1);
  }
  return !interpreter.Starved();
}

}  // namespace arbolith
