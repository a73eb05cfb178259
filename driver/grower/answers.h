// The two answers of one growth, the seed and the depth, read as the
// dialogue reads them at its prompts. A face that has the answers as texts
// (the page's two fields) reads them here by the very same rules, so that
// "0x1f", "+7", "abc", an empty seed and a 150-character seed mean what
// they mean at the prompt.
#ifndef ARBOLITH_DRIVER_GROWER_ANSWERS_H
#define ARBOLITH_DRIVER_GROWER_ANSWERS_H

#include <cstddef>
#include <cstdint>

#include "driver/grower/reader.h"
#include "driver/grower/seed.h"

namespace arbolith {

// The seed answer: one word, leading white space skipped, its first
// Seed::kRoom characters kept; the empty text, and false, when the input
// has ended first.
bool ReadSeed(Reader& reader, Seed& seed);

// The depth answer: an integer whose base follows its prefix, clamped to
// -32767 .. 32767; 0 when no digit starts it (and when the input has
// failed or ended).
std::int16_t ReadDepth(Reader& reader);

struct Answers {
  Seed seed;
  std::int16_t depth = 0;  // the deepest growth level, as read
};

// Each answer read from its own text, as if typed alone at its prompt: a
// second word in the seed text is not taken for the depth. A seed text
// with no word is the input ending at the seed prompt, where the depth read
// then fails too: the depth is 0.
// Throws std::bad_alloc when the readers' buffer is refused.
Answers ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                    std::size_t depth_n);
// The same into request; false, with nothing thrown, when that buffer
// are refused (memory too short for an exception, even).
bool ReadAnswers(const char* seed_text, std::size_t seed_n, const char* depth_text,
                 std::size_t depth_n, Answers& request);

}  // namespace arbolith

#endif
