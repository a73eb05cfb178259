// Reads an L-system written as the book prints it (the manual page gives
// the notation): directives, constants, productions, comments. Every
// refusal names the line and column it stands at, and is found before the
// walk begins, so a run refused for its file opens nothing.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_READER_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_READER_H

#include <cstddef>

#include "driver/grower/lsystem.h"
#include "driver/grower/lsystem_text.h"
#include "platform/bytes.h"

namespace arbolith {

// A file may hold at most this many bytes, and a line this many.
constexpr std::size_t kMostFileBytes = 1 << 20;
constexpr std::size_t kMostLineBytes = 1 << 16;

// Reads the n bytes at text into *out, which must be freshly made; false
// with *error set when the file is refused.
bool ReadLSystem(const char* text, std::size_t n, LSystem* out, ReadError* error);

// Reads source to its end (at most kMostFileBytes and one more) and then
// as above. A failed read is refused as the file's end.
bool ReadLSystem(ByteSource& source, LSystem* out, ReadError* error);

}  // namespace arbolith

#endif
