// Stretches of the seed made only of turns and of brackets that close
// within them. A stretch draws nothing and echoes as itself; when every
// bracket pair in it restores what it saved, its whole effect is its
// outermost turns on the heading: a function of the heading alone (the
// turn steps never change), whose last outcome is kept. The interpreter
// and the walk ahead both steer by them, and must turn alike.
#ifndef ARBOLITH_DRIVER_GROWER_STEERING_H
#define ARBOLITH_DRIVER_GROWER_STEERING_H

#include <array>
#include <cstdint>

#include "driver/grower/seed.h"
#include "model/heading.h"

namespace arbolith {

struct Stretch {
  std::uint16_t end = 0;       // one past the stretch; 0 when none starts here
  std::uint16_t nesting = 0;   // its deepest bracket level
  bool known = false;          // an outcome is kept
  std::uint32_t from[2] = {};  // bits of xzarc and yzarc it was met with
  Heading to;                  // the heading it left
};

// By the position each starts at; one more than the seed's room, for the
// walk's look at the position past its end.
using Stretches = std::array<Stretch, Seed::kRoom + 1>;

// The longest stretch from each position of seed, kept only where it has
// two commands or more: one alone is cheaper done than looked up.
void PlanStretches(const Seed& seed, Stretches& stretches);

// The heading after the stretch s, which starts at pos of text, met with
// heading now; kept in s for the next meeting with the same bits. The
// caller guarantees room for the stretch's nesting: its brackets are then
// only skipped.
Heading Steered(Stretch& s, const char* text, int pos, const Heading& now, float xz_step,
                float yz_step);

}  // namespace arbolith

#endif
