#include "driver/growth.h"

#include <algorithm>

#include "driver/interpreter.h"
#include "driver/scout.h"

namespace arbolith {
namespace {

// Below this many segments a walk ahead would not repay its thread's start.
constexpr double kScoutedPlant = 65536;

double Segments(const Seed& seed, int depth) {
  const int ds = static_cast<int>(std::count(seed.text(), seed.text() + seed.length(), 'd'));
  double n = 1;
  for (int level = 0; level < (depth > 1 ? depth : 1) && n < kScoutedPlant; ++level) n *= ds;
  return n;
}

}  // namespace

bool Grow(Console& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
          GrowthWatch* watch, bool ahead) {
  // Each refused allocation says so; growth runs only when both succeed.
  Interpreter interpreter(seed, turtle, echo, depth, memory, watch);
  const bool have_cursors = interpreter.reserve();
  if (!have_cursors) echo.write("Sorry! Not enough memory.");
  if (!turtle.reserve(depth)) {
    echo.write("Sorry! Not enough memory.");
  } else if (have_cursors) {
    Scout* const scout =
        ahead && Segments(seed, depth) >= kScoutedPlant ? Scout::Start(seed, depth, turtle, memory)
                                                        : nullptr;
    interpreter.GrowPlant(1);
    if (scout != nullptr) Scout::Finish(scout, turtle);
  }
  return !interpreter.starved();
}

}  // namespace arbolith
