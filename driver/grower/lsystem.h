// An L-system as read from a file in the book's notation: its axiom, its
// productions with their conditions and probabilities, and the turtle's
// settings, ready for the walk (driver/grower/lsystem_walk.h). Made by the
// reader (driver/grower/lsystem_reader.h), which refuses whatever the walk
// could not grow, so the walk assumes a well-formed system.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_H

#include <cstdint>
#include <vector>

#include "driver/grower/expression.h"
#include "model/module.h"

namespace arbolith {

// The most derivation steps a file or -d may ask for: the walk keeps a
// frame a step.
constexpr int kMostSteps = 10000;

// A module of a successor: its letter, and an expression for each of its
// parameters, over the predecessor's parameters and the constants.
struct ModuleTemplate {
  char letter = 0;
  std::uint8_t count = 0;  // of parameters, at most kMostParameters
  // Only as many as it has: most modules of a file have none, and a
  // largest file holds a great many of them.
  std::vector<Expression> parameters;
};

struct Production {
  std::vector<ModuleTemplate> successor;  // empty: the module is erased
  double probability = 1;                 // of its choice, for a stochastic one
};

// The productions a predecessor is tried with under one condition: one
// when plain, several choices of a summed probability of 1 when stochastic.
struct Rule {
  Expression condition;  // empty: always
  std::vector<Production> choices;
  std::vector<double> thresholds;  // the sums of the choices' probabilities, last one 1
};

// The rules of one predecessor (a letter and a count of parameters), in
// the file's order: the first whose condition holds is used.
struct Rules {
  std::uint32_t first = 0;  // in LSystem::rules
  std::uint32_t count = 0;  // none: the module is kept as it is
};

struct LSystem {
  bool has_steps = false;  // the file gave n
  int steps = 0;           // n, 0 to kMostSteps
  bool has_delta = false;
  double delta = 0;  // degrees
  bool has_tropism = false;
  double tropism[3] = {};  // T as written
  double elasticity = 0;   // e
  std::vector<Module> axiom;
  std::vector<Rule> rules;
  bool stochastic = false;   // some rule chooses among several productions
  bool conditional = false;  // some rule has a condition

  // Indexed by the letter's byte and the count of parameters.
  Rules by_module[256][kMostParameters + 1];

  const Rules& RulesOf(char letter, unsigned count) const {
    return by_module[static_cast<unsigned char>(letter)][count];
  }
};

}  // namespace arbolith

#endif
