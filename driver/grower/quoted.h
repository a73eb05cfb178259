// Outside text as a message shows it: an argument, a variable's value.
#ifndef ARBOLITH_DRIVER_GROWER_QUOTED_H
#define ARBOLITH_DRIVER_GROWER_QUOTED_H

#include <cstddef>
#include <string>

namespace arbolith {

// text in quotes, on one line (a control character as \n, \t or \xHH),
// and no longer than a line holds: past kMostShown characters, "...".
// A message that names outside text this way is one line whatever the
// text holds, and sends no control sequence to a terminal.
constexpr std::size_t kMostShown = 60;
std::string Quoted(const char* text);

}  // namespace arbolith

#endif
