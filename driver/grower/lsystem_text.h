// One line of an L-system file as the reader sees it: the book's
// typography already read as its ASCII ("−" as "-", "→" as "->", "ω" as
// "omega"), each character with the column it stands at in the file, so
// that a message points where the user looks.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_TEXT_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace arbolith {

struct SourceLine {
  int number = 0;            // from 1
  std::string text;          // ASCII
  std::vector<int> columns;  // of each character of text, from 1, in characters of the file
  int end_column = 1;        // the column after the line's last character

  int ColumnAt(std::size_t i) const { return i < columns.size() ? columns[i] : end_column; }
};

// A refusal of the file: where, and why in words.
struct ReadError {
  int line = 0;    // from 1
  int column = 0;  // from 1
  std::string message;
};

// The characters of a name (a #define's constant, a module's parameter):
// a letter or '_', then letters, digits and '_'. The reader of the
// productions and that of their expressions hold to the one rule, so that
// every parameter a predecessor names reads back as a name.
inline bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

inline bool Fail(const SourceLine& line, std::size_t at, std::string message, ReadError* error) {
  error->line = line.number;
  error->column = line.ColumnAt(at);
  error->message = std::move(message);
  return false;
}

}  // namespace arbolith

#endif
