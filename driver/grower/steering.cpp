/*
 * Finds the runs of turns and balanced brackets in a seed, then applies one to a heading in a
 * single step. PlanStretches must fill the table first; Steered then reads an entry and stores its
 * last outcome there, so each walking thread needs its own table.
 */
#include "driver/grower/steering.h"

#include <algorithm>

#include "numeric/primitives.h"

namespace arbolith {
namespace {

bool IsTurn(char c) { return c == 'i' || c == 'o' || c == 'l' || c == 'r'; }

}  // namespace

void PlanStretches(const Seed& seed, Stretches& stretches) {
  const char* const text = seed.Text();
  const int length = seed.Length();
  stretches.fill(Stretch());
  for (int p = 0; p < length; ++p) {
    Stretch& s = stretches[static_cast<std::size_t>(p)];
    int level = 0;
    int deepest = 0;
    // For "i[l]r" from 0 this reaches 5 with nesting 1; for "i[l" it stays at 1, too short to
    // keep.
    int end = p;  // the longest stretch from p whose brackets all close
    for (int q = p; q < length; ++q) {
      const char c = text[q];
      if (c == '[') {
        deepest = std::max(deepest, ++level);
      } else if (c == ']') {
        // This bracket would restore a heading saved before the stretch.
        if (level == 0) break;
        --level;
      } else if (!IsTurn(c)) {
        break;
      }
      if (level == 0) end = q + 1;
    }
    if (end - p >= 2) {
      s.end = static_cast<std::uint16_t>(end);
      s.nesting = static_cast<std::uint16_t>(deepest);
    }
  }
}

Heading Steered(Stretch& s, const char* text, int pos, const Heading& now, float xz_step,
                float yz_step) {
  const std::uint32_t from[2] = {BitsOf(now.xzarc), BitsOf(now.yzarc)};
  // Bits, not values: -0 and 0 differ in their sines, and NaN never equals.
  if (s.known && std::equal(from, from + 2, s.from)) return s.to;
  Heading h = now;
  int level = 0;
  for (int q = pos; q < s.end; ++q) {
    const char c = text[q];
    if (c == '[') {
      ++level;
    } else if (c == ']') {
      --level;
    } else if (level == 0) {
      // Turns inside brackets are skipped, since the closing bracket undoes them.
      h.Turn(c, xz_step, yz_step);
    }
  }
  s.known = true;
  std::copy(from, from + 2, s.from);
  s.to = h;
  return h;
}

}  // namespace arbolith
