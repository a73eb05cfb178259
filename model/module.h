// One module of an L-system word, and what receives a word module by
// module. The walk of an L-system hands each module of the word it grows
// to a ModuleSink in the word's order, its parameters already evaluated;
// the book's turtle is one such sink, the echo of the word another.
#ifndef ARBOLITH_MODEL_MODULE_H
#define ARBOLITH_MODEL_MODULE_H

#include <cstddef>
#include <cstdint>

namespace arbolith {

// A module carries at most this many parameters; a file whose module asks
// for more is refused where it is written.
constexpr unsigned kMostParameters = 8;

struct Module {
  char letter = 0;         // the module's one character, as written
  std::uint8_t count = 0;  // parameters it carries: 0 for "F", 1 for "F(2)"
  double parameters[kMostParameters] = {};  // the first count are its values
};

// Receives the modules of a word, in the word's order.
class ModuleSink {
 public:
  virtual ~ModuleSink() = default;
  virtual void PutModule(const Module& module) = 0;
  // n modules without parameters, given by their letters alone: what n
  // calls of PutModule would do. A walk that knows its word carries no
  // parameters hands it on this way, so that a sink with a loop of its own
  // saves a call and a Module for each.
  virtual void PutLetters(const char* letters, std::size_t n);
};

inline void ModuleSink::PutLetters(const char* letters, std::size_t n) {
  Module m;
  for (std::size_t i = 0; i < n; ++i) {
    m.letter = letters[i];
    PutModule(m);
  }
}

}  // namespace arbolith

#endif
