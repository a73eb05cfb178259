// The values of an L-system file: an expression of numbers, the module's
// parameters and the file's constants, read from its text and kept as the
// steps of a small stack machine. Every value is an IEEE double worked out
// as written, left to right, without fused or reordered operations, and
// every function is the program's own, so that a value is the same bits on
// every machine (the manual page lists the operations and their rules).
#ifndef ARBOLITH_DRIVER_GROWER_EXPRESSION_H
#define ARBOLITH_DRIVER_GROWER_EXPRESSION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/grower/lsystem_text.h"

namespace arbolith {

enum class Step : std::uint8_t {
  kNumber,     // push value
  kParameter,  // push parameters[argument]
  kNegate,
  kNot,  // 1 for 0 or NaN, else 0
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kPower,  // x^argument, argument a whole number
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kEqual,
  kNotEqual,
  kAnd,  // 1 or 0
  kOr,
  kSqrt,
  kAbs,
  kFloor,
  kCeil,
  kMin,  // of argument operands
  kMax,
  kSin,  // degrees
  kCos,
  kTan,
};

struct Instruction {
  Step step;
  std::int32_t argument = 0;  // a parameter's index, the power's exponent, min's operands
  double value = 0;           // kNumber's
};

class Expression {
 public:
  // The deepest stack an expression may need; a deeper one is refused
  // where it is written.
  static constexpr int kMostDepth = 64;

  bool Empty() const { return code_.empty(); }
  // True when it reads no parameter: its value is known once read.
  bool Constant() const;
  // Precondition: not Empty(); parameters holds every index it reads.
  double Evaluate(const double* parameters) const;

  // For the reader: appends a step, the stack depth after it given.
  void Append(const Instruction& i, int depth) {
    code_.push_back(i);
    if (depth > depth_) depth_ = depth;
  }
  // Replaces a constant expression by its value.
  void Fold();

 private:
  std::vector<Instruction> code_;
  int depth_ = 0;  // the deepest stack it needs
};

// True for the values a condition holds for: neither zero nor NaN.
inline bool Holds(double v) { return v == v && v != 0; }

// What a name in an expression stands for.
class Names {
 public:
  // A formal parameter's index, or -1.
  virtual int Parameter(const std::string& name) const = 0;
  // A constant's value: false when none is defined by that name.
  virtual bool Constant(const std::string& name, double* value) const = 0;

 protected:
  ~Names() = default;
};

// Reads the expression line.text[begin, end) into *out, which must be
// empty; false with *error set (its line and column) when it does not read.
bool ReadExpression(const SourceLine& line, std::size_t begin, std::size_t end, const Names& names,
                    Expression* out, ReadError* error);

// Reads a number at line.text[*at] into *value, moving *at past it; false
// with *error set when it has too many digits or is too large for a double.
// Precondition: a digit or a "." followed by a digit stands at *at.
bool ReadNumber(const SourceLine& line, std::size_t* at, double* value, ReadError* error);

}  // namespace arbolith

#endif
