// The growth of one request, the same for every face of the program: the
// console dialogue and the page both read their seed and depth by the
// dialogue's rules (driver/grower/answers.h) and hand them here, so that the echo
// and the scene file cannot differ between them.
#ifndef ARBOLITH_DRIVER_GROWER_GROWTH_H
#define ARBOLITH_DRIVER_GROWER_GROWTH_H

#include "driver/grower/echo.h"
#include "driver/grower/growth_watch.h"
#include "driver/grower/seed.h"
#include "model/turtle.h"
#include "platform/memory.h"

namespace arbolith {

// Allocates the parked cursors and the branch stack for depth, each
// refusal saying "Sorry! Not enough memory." on echo, and grows seed on
// turtle when both succeeded, echoing every command. watch, when given, is
// asked every GrowthWatch::kEvery segments whether to go on. The scene
// file's header and footer are the caller's: the console writes them
// around its dialogue.
enum class Grown {
  kWhole,    // the plant grew whole (or a stop ended it: the watch's to tell)
  kRefused,  // an allocation was refused and said so on echo: nothing grew
  kStarved,  // the branch stack could not grow: the plant is missing its
             // rest, and the face tells it in its own way
};
// ahead: the directions of new headings are worked out on a thread of
// their own ahead of the walk (driver/grower/scout.h), where one can be
// had; the run's plan says for which plants (RunPlan::AheadFor).
// split: the turtle draws on a thread of its own, fed the walk's commands
// (driver/grower/drawing_thread.h), where one can be had (else on the
// walk's thread); the plan says for which plants (RunPlan::SplitFor). The
// watch is asked on the caller's thread either way.
Grown Grow(Echo& echo, Seed& seed, int depth, Turtle& turtle, Memory& memory,
           GrowthWatch* watch, bool ahead = false, bool split = false);

}  // namespace arbolith

#endif
