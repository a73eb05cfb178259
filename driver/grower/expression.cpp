/*
 * Turns expression text into steps in postfix order and runs them on a fixed array of doubles. The
 * parser descends through one method per precedence level, from || down to a single value, and
 * appends an operator's step after the steps of its operands, so they run in order without jumps.
 * Once the whole span has read, a constant expression is folded to one number. The stack depth is
 * tracked while steps are appended and text that would pass kMostDepth is refused, which is why
 * evaluation needs no bounds checks.
 */
#include "driver/grower/expression.h"

#include <cmath>

#include "numeric/decimal_double.h"
#include "numeric/degrees.h"

namespace arbolith {
namespace {

// The most exponent a power may have, either sign: its product is worked
// out factor by factor.
constexpr int kMostExponent = 1024;
// Parentheses and unary operators may nest this deep.
constexpr int kMostNesting = 48;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// x^k as the product of |k| factors of x, left to right, as x*x*...*x is
// written, and its reciprocal for k < 0; x^0 is 1.
double Power(double x, int k) {
  // Negating k cannot overflow, since the parser admits only exponents from -1024 to 1024.
  const int n = k < 0 ? -k : k;
  double p = 1;
  // Starting from x rather than 1 makes k = 1 give x itself. For x = 2, k = -3 the product goes 2,
  // 4, 8 and the result is 1/8 = 0.125. Repeated squaring would be quicker but could round
  // differently.
  if (n > 0) p = x;
  for (int i = 1; i < n; ++i) p = p * x;
  return k < 0 ? 1 / p : p;
}

// min and max as ECMAScript's Math.min and Math.max: a NaN wins, and -0 is
// below +0.
double Least(double a, double b) {
  // Only a NaN differs from itself, and the sum with a NaN is a NaN.
  if (a != a || b != b) return a + b;
  // +0 and -0 compare equal, so the sign bit decides: Least(+0, -0) is -0.
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
double Most(double a, double b) {
  if (a != a || b != b) return a + b;
  // The mirror of Least: Most(-0, +0) is +0.
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

// Recursive descent over text[at_, end_). A reading method that succeeds leaves at_ past what it
// read and one more value on the stack; after a false nothing is put back, and the parser must not
// be used further.
class Parser {
 public:
  Parser(const SourceLine& line, std::size_t begin, std::size_t end, const Names& names,
         Expression* out, ReadError* error)
      : line_(line), at_(begin), end_(end), names_(names), out_(out), error_(error) {}

  bool Whole() {
    Blanks();
    if (at_ == end_) return Fail(line_, at_, "a value is missing here", error_);
    if (!Or()) return false;
    Blanks();
    // Whatever no level could take ends up here, such as the second '^' of "2^3^2" or a single
    // '='.
    if (at_ != end_) return Unexpected();
    return true;
  }

 private:
  void Blanks() {
    while (at_ < end_ && (line_.text[at_] == ' ' || line_.text[at_] == '\t')) ++at_;
  }
  // Skips blanks first, so at_ stands on the returned character. The '\0' at the end matches no
  // operator, which ends the loops of the binary levels.
  char Peek() {
    Blanks();
    return at_ < end_ ? line_.text[at_] : '\0';
  }
  // Looks right behind at_ without skipping blanks, so "& &" is not an operator. Call it after
  // Peek.
  char PeekSecond() { return at_ + 1 < end_ ? line_.text[at_ + 1] : '\0'; }
  bool Unexpected() {
    if (at_ >= end_) return Fail(line_, at_, "the expression ends too soon", error_);
    const char c = line_.text[at_];
    if (c == ')') return Fail(line_, at_, "unbalanced ')'", error_);
    return Fail(line_, at_, std::string("unexpected '") + c + "' in the expression", error_);
  }
  void Emit(Step step, int pops, int pushes = 1, std::int32_t argument = 0, double value = 0) {
    // Pops come before pushes when the step runs, so the depth after the step is its highest, and
    // that is what Append records.
    depth_ += pushes - pops;
    out_->Append(Instruction{step, argument, value}, depth_);
  }
  // Asked before a level is opened. The nesting limit also bounds the parser's own recursion:
  // "----1" needs one stack place but one call of Unary for each sign.
  bool Deeper() {
    if (depth_ >= Expression::kMostDepth - 1 || nesting_ >= kMostNesting) {
      return Fail(line_, at_, "the expression nests too deeply", error_);
    }
    return true;
  }

  // Both sides are worked out when the steps run, with no short circuit; this changes no result,
  // since steps have no side effects.
  bool Or() {
    if (!And()) return false;
    while (Peek() == '|' && PeekSecond() == '|') {
      at_ += 2;
      if (!And()) return false;
      Emit(Step::kOr, 2);
    }
    return true;
  }
  bool And() {
    if (!Equality()) return false;
    while (Peek() == '&' && PeekSecond() == '&') {
      at_ += 2;
      if (!Equality()) return false;
      Emit(Step::kAnd, 2);
    }
    return true;
  }
  bool Equality() {
    if (!Relation()) return false;
    for (;;) {
      const char c = Peek();
      if ((c != '=' && c != '!') || PeekSecond() != '=') return true;
      at_ += 2;
      if (!Relation()) return false;
      Emit(c == '=' ? Step::kEqual : Step::kNotEqual, 2);
    }
  }
  // Comparisons chain from the left on their 1 or 0: "3>2>1" is (3>2)>1, that is 1>1, which gives
  // 0.
  bool Relation() {
    if (!Sum()) return false;
    for (;;) {
      const char c = Peek();
      if (c != '<' && c != '>') return true;
      const bool equal = PeekSecond() == '=';
      at_ += equal ? 2 : 1;
      if (!Sum()) return false;
      Emit(c == '<' ? (equal ? Step::kLessEqual : Step::kLess)
                    : (equal ? Step::kGreaterEqual : Step::kGreater),
           2);
    }
  }
  bool Sum() {
    if (!Product()) return false;
    for (;;) {
      const char c = Peek();
      if (c != '+' && c != '-') return true;
      ++at_;
      if (!Product()) return false;
      Emit(c == '+' ? Step::kAdd : Step::kSubtract, 2);
    }
  }
  bool Product() {
    if (!Unary()) return false;
    for (;;) {
      const char c = Peek();
      if (c != '*' && c != '/') return true;
      ++at_;
      if (!Unary()) return false;
      Emit(c == '*' ? Step::kMultiply : Step::kDivide, 2);
    }
  }
  // Signs and '!' bind looser than '^' but tighter than every binary operator: "-2^2" is -4, and
  // "!a==b" compares !a with b. A '+' appends no step.
  bool Unary() {
    const char c = Peek();
    if (c == '-' || c == '!' || c == '+') {
      if (!Deeper()) return false;
      ++at_;
      ++nesting_;
      const bool read = Unary();
      --nesting_;
      if (!read) return false;
      if (c == '-') Emit(Step::kNegate, 1);
      if (c == '!') Emit(Step::kNot, 1);
      return true;
    }
    return PowerOf();
  }
  // primary ^ exponent, the exponent a constant whole number.
  bool PowerOf() {
    if (!Primary()) return false;
    if (Peek() != '^') return true;
    ++at_;
    const std::size_t where = at_;
    // The exponent: a sign and a primary, read apart so that it folds.
    Expression exponent;
    bool negative = false;
    while (at_ < end_ && (line_.text[at_] == '-' || line_.text[at_] == '+' ||
                          line_.text[at_] == ' ' || line_.text[at_] == '\t')) {
      if (line_.text[at_] == '-') negative = !negative;
      ++at_;
    }
    // The inner parser has its own stack count and output, so the exponent's steps never reach
    // out_. It takes over the nesting, or a chain of exponents in parentheses would escape the
    // limit.
    Parser inner(line_, at_, end_, names_, &exponent, error_);
    inner.nesting_ = nesting_ + 1;
    if (!inner.Deeper() || !inner.Primary()) return false;
    at_ = inner.at_;
    if (!exponent.Constant()) {
      return Fail(line_, where, "the exponent of '^' must be a constant whole number", error_);
    }
    // No parameters are needed, as the exponent was just found constant.
    double k = exponent.Evaluate(nullptr);
    if (negative) k = -k;
    // A NaN fails the comparison with its floor and an infinity fails the range, so the cast below
    // only meets values that fit.
    if (!(k == std::floor(k)) || k > kMostExponent || k < -kMostExponent) {
      return Fail(line_, where,
                  "the exponent of '^' must be a whole number from -1024 to 1024", error_);
    }
    Emit(Step::kPower, 1, 1, static_cast<std::int32_t>(k));
    return true;
  }
  bool Primary() {
    const char c = Peek();
    // Every value is pushed here: the operators between them pop, so the
    // stack is deepest just after one. The checks of nesting do not bound
    // it, since each level may hold several values waiting for their
    // operators ("1+1*(").
    if (depth_ >= Expression::kMostDepth) {
      return Fail(line_, at_, "the expression nests too deeply", error_);
    }
    if (IsDigit(c) || (c == '.' && IsDigit(PeekSecond()))) {
      double v;
      if (!ReadNumber(line_, &at_, &v, error_)) return false;
      // A number running straight into a name character is refused here, not read as a product.
      if (at_ < end_ && IsNamePart(line_.text[at_])) return Unexpected();
      Emit(Step::kNumber, 0, 1, 0, v);
      return true;
    }
    if (c == '(') {
      if (!Deeper()) return false;
      const std::size_t open = at_++;
      ++nesting_;
      const bool read = Or();
      --nesting_;
      if (!read) return false;
      if (Peek() != ')') {
        // At the end of the text the error points at the parenthesis left open, otherwise at the
        // character that stands where ')' should.
        if (at_ >= end_) return Fail(line_, open, "unbalanced '('", error_);
        return Unexpected();
      }
      ++at_;
      return true;
    }
    if (IsNameStart(c)) {
      const std::size_t start = at_;
      while (at_ < end_ && IsNamePart(line_.text[at_])) ++at_;
      const std::string name = line_.text.substr(start, at_ - start);
      // Looked at before the names, so a name followed by '(' is a call even if a parameter or
      // constant bears it. Blanks may stand between.
      if (Peek() == '(') return Call(name, start);
      // Parameters come first and hide a constant of the same name.
      const int index = names_.Parameter(name);
      if (index >= 0) {
        Emit(Step::kParameter, 0, 1, index);
        return true;
      }
      double v;
      if (names_.Constant(name, &v)) {
        // A constant becomes a plain number, so expressions of constants still fold and may serve
        // as exponents.
        Emit(Step::kNumber, 0, 1, 0, v);
        return true;
      }
      return Fail(line_, start, "undefined name '" + name + "'", error_);
    }
    if (at_ >= end_) return Fail(line_, at_, "a value is missing at the end", error_);
    return Fail(line_, at_, std::string("a value is missing before '") + c + "'", error_);
  }
  bool Call(const std::string& name, std::size_t start) {
    struct Function {
      const char* name;
      Step step;
      bool several;  // two operands or more; else one
    };
    static const Function kFunctions[] = {{"sqrt", Step::kSqrt, false},   {"abs", Step::kAbs, false},
                      {"floor", Step::kFloor, false}, {"ceil", Step::kCeil, false},
                      {"min", Step::kMin, true},      {"max", Step::kMax, true},
                      {"sin", Step::kSin, false},     {"cos", Step::kCos, false},
                      {"tan", Step::kTan, false}};
    const Function* known = nullptr;
    for (const auto& f : kFunctions) {
      if (name == f.name) known = &f;
    }
    if (known == nullptr) {
      return Fail(line_, start,
                  "unknown function '" + name +
                      "': the functions are sqrt abs floor ceil min max sin cos tan",
                  error_);
    }
    if (!Deeper()) return false;
    const std::size_t open = at_++;
    ++nesting_;
    int operands = 0;
    for (;;) {
      // Checked anew for each operand because the earlier ones stay on the stack: a min standing
      // alone takes 63 values, and a 64th is refused. Empty parentheses fail in Or, which finds no
      // value before ')'.
      if (!Deeper() || !Or()) return false;
      ++operands;
      const char c = Peek();
      if (c == ',') {
        ++at_;
        continue;
      }
      if (c == ')') break;
      if (at_ >= end_) return Fail(line_, open, "unbalanced '('", error_);
      return Unexpected();
    }
    ++at_;
    --nesting_;
    if (known->several ? operands < 2 : operands != 1) {
      return Fail(line_, start,
                  "'" + name + "' takes " + (known->several ? "two values or more" : "one value"),
                  error_);
    }
    // The operand count is also the step's argument, which Evaluate uses only for min and max.
    Emit(known->step, operands, 1, operands);
    return true;
  }

  const SourceLine& line_;
  std::size_t at_;
  std::size_t end_;
  const Names& names_;
  Expression* out_;
  ReadError* error_;
  int depth_ = 0;    // values on the stack once the steps so far ran
  int nesting_ = 0;  // open parentheses and unary operators
};

}  // namespace

bool Expression::Constant() const {
  for (const Instruction& i : code_) {
    if (i.step == Step::kParameter) return false;
  }
  return true;
}

void Expression::Fold() {
  // A single step has nothing to gain, and the test also keeps an empty expression from Evaluate.
  // Folding is all or nothing: "x*(2*3)" keeps its five steps.
  if (code_.size() < 2 || !Constant()) return;
  const double v = Evaluate(nullptr);
  code_.assign(1, Instruction{Step::kNumber, 0, v});
  depth_ = 1;
}

// For "2-3*4" the steps are 2, 3, 4, *, - and the stack goes 2; 2 3; 2 3 4; 2 12; -10. A null
// parameters will do when Constant() holds.
double Expression::Evaluate(const double* parameters) const {
  double stack[kMostDepth];
  int top = 0;  // values on the stack
  for (const Instruction& i : code_) {
    // Taken before top changes, so s keeps its place through the whole step.
    double* const s = stack + top;  // s[-1] the top value, s[-2] the one below
    switch (i.step) {
      case Step::kNumber: s[0] = i.value, ++top; break;
      case Step::kParameter: s[0] = parameters[i.argument], ++top; break;
      case Step::kNegate: s[-1] = -s[-1]; break;
      case Step::kNot: s[-1] = Holds(s[-1]) ? 0 : 1; break;
      case Step::kAdd: s[-2] = s[-2] + s[-1], --top; break;
      case Step::kSubtract: s[-2] = s[-2] - s[-1], --top; break;
      case Step::kMultiply: s[-2] = s[-2] * s[-1], --top; break;
      case Step::kDivide: s[-2] = s[-2] / s[-1], --top; break;
      case Step::kPower: s[-1] = Power(s[-1], i.argument); break;
      case Step::kLess: s[-2] = s[-2] < s[-1] ? 1 : 0, --top; break;
      case Step::kLessEqual: s[-2] = s[-2] <= s[-1] ? 1 : 0, --top; break;
      case Step::kGreater: s[-2] = s[-2] > s[-1] ? 1 : 0, --top; break;
      case Step::kGreaterEqual: s[-2] = s[-2] >= s[-1] ? 1 : 0, --top; break;
      case Step::kEqual: s[-2] = s[-2] == s[-1] ? 1 : 0, --top; break;
      case Step::kNotEqual: s[-2] = s[-2] != s[-1] ? 1 : 0, --top; break;
      case Step::kAnd: s[-2] = Holds(s[-2]) && Holds(s[-1]) ? 1 : 0, --top; break;
      case Step::kOr: s[-2] = Holds(s[-2]) || Holds(s[-1]) ? 1 : 0, --top; break;
      case Step::kSqrt: s[-1] = std::sqrt(s[-1]); break;
      case Step::kAbs: s[-1] = std::fabs(s[-1]); break;
      case Step::kFloor: s[-1] = std::floor(s[-1]); break;
      case Step::kCeil: s[-1] = std::ceil(s[-1]); break;
      case Step::kMin:
      case Step::kMax: {
        // The operands lie in written order just below s; with three of them, first is s - 3 and
        // top drops by 2.
        double* const first = s - i.argument;
        double v = first[0];
        for (int k = 1; k < i.argument; ++k) {
          v = i.step == Step::kMin ? Least(v, first[k]) : Most(v, first[k]);
        }
        first[0] = v;
        top -= i.argument - 1;
        break;
      }
      case Step::kSin: s[-1] = SinDegrees(s[-1]); break;
      case Step::kCos: s[-1] = CosDegrees(s[-1]); break;
      case Step::kTan: s[-1] = TanDegrees(s[-1]); break;
    }
  }
  return stack[0];
}

bool ReadExpression(const SourceLine& line, std::size_t begin, std::size_t end, const Names& names,
                    Expression* out, ReadError* error) {
  Parser parser(line, begin, end, names, out, error);
  if (!parser.Whole()) return false;
  // Only reached on success; after a failure *out may hold the steps read so far.
  out->Fold();
  return true;
}

bool ReadNumber(const SourceLine& line, std::size_t* at, double* value, ReadError* error) {
  const std::string& t = line.text;
  const std::size_t start = *at;
  std::size_t i = start;
  std::string digits;
  int exponent = 0;
  // Leading zeros are dropped from digits but still lower the exponent after the point: "0.00120"
  // gives digits "120" and exponent -5, then "12" and -4 once the last zero is stripped.
  bool seen = false;  // a nonzero digit: zeros after it count
  const auto take = [&](bool fraction) {
    const char d = t[i++];
    if (d != '0' || seen) {
      seen = true;
      digits += d;
    }
    if (fraction) --exponent;
  };
  while (i < t.size() && IsDigit(t[i])) take(false);
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) take(true);
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    // A separate index, so that an 'e' without digits behind it is left unread and the number ends
    // before it.
    std::size_t j = i + 1;
    bool negative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) negative = t[j++] == '-';
    if (j < t.size() && IsDigit(t[j])) {
      long e = 0;
      for (; j < t.size() && IsDigit(t[j]); ++j) {
        // Further digits are ignored once e reaches 100000, so it stays below 1000000 and fits an
        // int however long the exponent is written.
        if (e < 100000) e = e * 10 + (t[j] - '0');
      }
      exponent += static_cast<int>(negative ? -e : e);
      i = j;
    }
  }
  *at = i;
  // Zeros at the end carry no digit.
  std::size_t count = digits.size();
  while (count > 0 && digits[count - 1] == '0') --count, ++exponent;
  // Counted without zeros at either end, so a long run of them does not make a number too long;
  // for "0.00" the count is 0.
  if (count > kMostDecimalDigits) {
    return Fail(line, start, "a number of more than 100 significant digits", error);
  }
  if (!DoubleOfDecimal(digits.data(), count, exponent, value)) {
    return Fail(line, start, "a number too large for a double", error);
  }
  return true;
}

}  // namespace arbolith
