/*
 * Turns the text of an L-system file into an LSystem, or fails at the first problem it meets with
 * a line, a column and a message. ReadLSystem cuts the text into lines, Decode makes ASCII of
 * each, and Reader::Line sorts it into a constant, a directive or a production. Constants and
 * directives take effect at once; productions wait in pending_ and modules in used_.
 * Reader::Finish, called once after the last line, groups the productions into rules and makes the
 * checks that need the whole file, since delta or a production may stand below the line that
 * depends on it.
 */
#include "driver/grower/lsystem_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace arbolith {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Stands for a character outside ASCII that has no ASCII reading: it may
// stand in a comment only.
constexpr char kForeign = '\x7f';

// The turns whose angle is delta when they carry no parameter.
bool IsTurn(char c) {
  return c == '+' || c == '-' || c == '&' || c == '^' || c == '\\' || c == '/';
}

// The ASCII reading of the book's typography, or null for a character
// without one.
const char* AsciiOf(std::uint32_t code) {
  switch (code) {
    case 0x2212: return "-";      // minus sign
    case 0x2227: return "^";      // logical and, the book's pitch up
    case 0x2019: return "'";      // right single quotation mark
    case 0x2192: return "->";     // rightwards arrow
    case 0x03C9: return "omega";  // the axiom's omega
    case 0x03B4: return "delta";
    // Empty, not null: the character is accepted and adds no text, so a successor written as
    // epsilon alone becomes an empty word and erases its module.
    case 0x03B5: return "";  // epsilon, the empty word
    case 0x00A0: return " ";  // no-break space
    default: return nullptr;
  }
}

// Decodes line bytes [begin, end) of the file into *line; false with
// *error at the first byte that is not text.
bool Decode(const char* bytes, std::size_t n, int number, SourceLine* line, ReadError* error) {
  line->number = number;
  // Counts characters from 1, not bytes. Each byte put into text gets the column of the character
  // it came from, so an error found later in the ASCII text still points into the file as written:
  // U+2192 becomes '-' and '>', both with the arrow's one column.
  int column = 1;
  std::size_t i = 0;
  const auto refuse = [&](const std::string& why) {
    error->line = number;
    error->column = column;
    error->message = why;
    return false;
  };
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0) return refuse("a NUL byte: the file is not text");
    // A CR is dropped only as the last byte of the line; anywhere else it falls to the control
    // byte check below and is refused.
    if (b == '\r' && i + 1 == n) break;  // the CR of a CR LF
    if ((b < 0x20 && b != '\t') || b == 0x7f) {
      char why[80];
      std::snprintf(why, sizeof why, "a control byte 0x%02x: the file is not text", b);
      return refuse(why);
    }
    if (b < 0x80) {
      line->text += static_cast<char>(b);
      line->columns.push_back(column);
      ++i, ++column;
      continue;
    }
    // UTF-8: the lead byte gives the length; the shortest form only.
    // 0xf5 to 0xff lead nothing: they would give more than U+10FFFF.
    int length = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 && b < 0xf0 ? 3 : b >= 0xc2 && b < 0xe0 ? 2 : 0;
    if (length == 0 || i + length > n) return refuse("bytes that are not UTF-8: the file is not text");
    // The mask keeps the lead byte's payload: 5 bits for a length of 2, 4 bits for 3, 3 bits for
    // 4. The bytes 0xCF 0x89 give 0x0F, then 0x0F << 6 | 0x09 = 0x3C9, which reads as "omega".
    std::uint32_t code = b & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xc0) != 0x80) return refuse("bytes that are not UTF-8: the file is not text");
      code = (code << 6) | (c & 0x3f);
    }
    // Refuses a code written longer than it needs to be, a surrogate, and a code past U+10FFFF.
    // 0xE0 0x80 0xAF would give 0x2F in three bytes. Two-byte forms need no test here, since a
    // lead of 0xC0 or 0xC1 was given length 0 above.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff)) ||
        (code >= 0xd800 && code <= 0xdfff)) {
      return refuse("bytes that are not UTF-8: the file is not text");
    }
    const char* ascii = AsciiOf(code);
    // The same byte as kForeign. A 0x7f in the file itself was refused above, so in decoded text
    // this byte can only mean a foreign character. U+FEFF is left out of the text altogether but
    // still takes a column.
    if (ascii == nullptr && code != 0xfeff) ascii = "\x7f";
    if (ascii != nullptr) {
      for (const char* a = ascii; *a != '\0'; ++a) {
        line->text += *a;
        line->columns.push_back(column);
      }
    }
    i += static_cast<std::size_t>(length);
    ++column;
  }
  line->end_column = column;
  return true;
}

// Where each module of the file was written, for the checks made once the
// whole file is read.
struct Place {
  int line;
  int column;
};

// What a production is matched by: A and A(x) are different predecessors with rules of their own.
struct Predecessor {
  char letter;
  std::uint8_t count;
};

// Serves as the Names of its own expressions: it hands itself to ReadExpression, so a name is
// looked up in formals_ and constants_ as they stand when the line is read. The same object must
// therefore take all lines in file order, and Finish after them.
class Reader final : public Names {
 public:
  explicit Reader(LSystem* out, ReadError* error) : out_(*out), error_(error) {}

  bool Line(const SourceLine& line);
  bool Finish(int lines);

  int Parameter(const std::string& name) const override {
    for (std::size_t i = 0; i < formals_.size(); ++i) {
      if (formals_[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  bool Constant(const std::string& name, double* value) const override {
    const auto found = constants_.find(name);
    if (found == constants_.end()) return false;
    *value = found->second;
    return true;
  }

 private:
  struct Pending {  // a production read, before its rules are made
    Predecessor predecessor;
    std::string condition_key;  // the condition without blanks; empty: always
    Expression condition;
    bool stochastic;
    Production production;
    Place place;
  };

  bool Define(const SourceLine& line, std::size_t at, std::size_t end);
  bool Directive(const SourceLine& line, std::size_t begin, std::size_t end);
  bool ProductionLine(const SourceLine& line, std::size_t begin, std::size_t end);
  // The modules in [begin, end) of line into *word; constants only when
  // formals_ is empty.
  bool Word(const SourceLine& line, std::size_t begin, std::size_t end,
            std::vector<ModuleTemplate>* word);
  bool ConstantValue(const SourceLine& line, std::size_t begin, std::size_t end, double* value);
  // The constant in [begin, end) as p's probability, which makes p stochastic.
  bool Probability(const SourceLine& line, std::size_t begin, std::size_t end, Pending* p);
  bool Fail(const SourceLine& line, std::size_t at, std::string message) {
    return arbolith::Fail(line, at, std::move(message), error_);
  }
  bool FailAt(const Place& p, std::string message) {
    error_->line = p.line;
    error_->column = p.column;
    error_->message = std::move(message);
    return false;
  }

  // Written to while lines are still being read, so after a failure it may hold part of a system
  // and must not be used.
  LSystem& out_;
  ReadError* error_;
  std::map<std::string, double> constants_;
  // Set once the predecessor's parameter list is read and cleared after its successor. Outside a
  // production it is empty, which is what keeps parameters out of the axiom, the directives and
  // the constants.
  std::vector<std::string> formals_;  // of the production being read
  std::map<std::string, int> given_;  // directive names given, and their lines
  std::vector<Pending> pending_;
  // Every module of the axiom and the successors, for the checks at the end.
  std::vector<std::pair<Predecessor, Place>> used_;
  bool has_axiom_ = false;
  bool bare_turn_ = false;  // a turn without its parameter
  Place bare_turn_place_{};
};

// [begin, end) without the blanks at either end.
void Trim(const std::string& t, std::size_t* begin, std::size_t* end) {
  while (*begin < *end && IsBlank(t[*begin])) ++*begin;
  while (*end > *begin && IsBlank(t[*end - 1])) --*end;
}

// The ')' that closes the '(' at open, before end; end when none does.
std::size_t Closing(const std::string& t, std::size_t open, std::size_t end) {
  // Depth counts nested parentheses, so in "(a*(b+c))" the first ')' takes it from 2 to 1 and the
  // second, which brings it to 0, is the one returned.
  int depth = 0;
  for (std::size_t i = open; i < end; ++i) {
    if (t[i] == '(') ++depth;
    if (t[i] == ')' && --depth == 0) return i;
  }
  return end;
}

// The first c in [begin, end) outside parentheses, or end.
std::size_t Outside(const std::string& t, char c, std::size_t begin, std::size_t end) {
  // Commas inside a nested call or group do not split a list: in "f(a,b),c" the first comma is met
  // at depth 1 and passed over, the second at depth 0 is found. A ')' without its '(' makes the
  // depth negative, and what follows is then not found until a '(' brings it back to 0.
  int depth = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (t[i] == '(') ++depth;
    if (t[i] == ')') --depth;
    if (depth == 0 && t[i] == c) return i;
  }
  return end;
}

bool Reader::ConstantValue(const SourceLine& line, std::size_t begin, std::size_t end,
                           double* value) {
  Expression e;
  if (!ReadExpression(line, begin, end, *this, &e, error_)) return false;
  // An expression over the predecessor's parameters can be read here, because formals_ is set
  // while a production's probability is read. It has to be refused before Evaluate, which is given
  // no parameter values.
  if (!e.Constant()) return Fail(line, begin, "a constant value is needed here");
  *value = e.Evaluate(nullptr);
  return true;
}

bool Reader::Probability(const SourceLine& line, std::size_t begin, std::size_t end, Pending* p) {
  double probability;
  if (!ConstantValue(line, begin, end, &probability)) return false;
  // Written as a negation so that a NaN, for which both comparisons are false, is refused as well.
  if (!(probability >= 0 && probability <= 1)) {
    return Fail(line, begin, "a probability must be from 0 to 1");
  }
  p->production.probability = probability;
  p->stochastic = true;
  return true;
}

bool Reader::Line(const SourceLine& line) {
  const std::string& t = line.text;
  std::size_t begin = 0, end = t.size();
  Trim(t, &begin, &end);
  // "#define" opens a constant; any other "#" a comment to the line's end.
  const bool define = t.compare(begin, 7, "#define") == 0 &&
                      (begin + 7 == end || IsBlank(t[begin + 7]));
  // The search starts past "#define" so that its own '#' is not taken for a comment, while one
  // after the value still is. '#' thus cannot serve as a module's letter.
  const std::size_t hash = t.find('#', define ? begin + 7 : begin);
  if (hash != std::string::npos && hash < end) end = hash;
  Trim(t, &begin, &end);
  // Comes after the comment was cut off, which is how a comment may hold any character. From here
  // on the text of the line is plain ASCII.
  for (std::size_t i = begin; i < end; ++i) {
    if (t[i] == kForeign) return Fail(line, i, "a character outside ASCII, which only a comment may hold");
  }
  if (define) return Define(line, begin + 7, end);
  if (begin == end) return true;
  // The arrow is looked for before any directive name, so a line with "->" outside its comment is
  // read as a production whatever it starts with.
  if (t.find("->", begin) < end) return ProductionLine(line, begin, end);
  return Directive(line, begin, end);
}

bool Reader::Define(const SourceLine& line, std::size_t at, std::size_t end) {
  const std::string& t = line.text;
  while (at < end && IsBlank(t[at])) ++at;
  if (at == end || !IsNameStart(t[at])) return Fail(line, at, "#define needs a name, then its value");
  const std::size_t start = at;
  while (at < end && IsNamePart(t[at])) ++at;
  const std::string name = t.substr(start, at - start);
  if (at < end && !IsBlank(t[at])) return Fail(line, at, "#define needs a name, then its value");
  if (constants_.count(name) != 0) return Fail(line, start, "'" + name + "' is defined twice");
  double value;
  if (!ConstantValue(line, at, end, &value)) return false;
  // Stored only after its value was read, so a constant can be built from those defined above it
  // but not from itself.
  constants_[name] = value;
  return true;
}

bool Reader::Directive(const SourceLine& line, std::size_t begin, std::size_t end) {
  const std::string& t = line.text;
  std::size_t at = begin;
  std::string name;  // lower case, one blank between words
  // Gathers the words before the separator in one spelling: "Derivation  Length :" becomes
  // "derivation length", its last blank dropped below. It stops at the first character that is
  // neither part of a name nor a blank, which must then be ':' or '='.
  while (at < end && (IsNamePart(t[at]) || IsBlank(t[at]))) {
    if (IsBlank(t[at])) {
      if (!name.empty() && name.back() != ' ') name += ' ';
    } else {
      name += Lower(t[at]);
    }
    ++at;
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const bool separated = at < end && (t[at] == ':' || t[at] == '=');
  static const struct {
    const char* name;
    const char* is;  // the directive it names
  } kNames[] = {{"n", "n"},           {"derivation length", "n"}, {"delta", "delta"},
                {"angle", "delta"},   {"axiom", "axiom"},         {"w", "axiom"},
                {"omega", "axiom"},   {"tropism", "tropism"},     {"ignore", "later"},
                {"consider", "later"}, {"homomorphism", "later"}};
  const char* is = nullptr;
  for (const auto& k : kNames) {
    if (name == k.name) is = k.is;
  }
  if (is == nullptr || !separated) {
    // One character, or one with parameters: a production without its arrow.
    if (name.size() <= 1 || !separated) {
      return Fail(line, begin, "missing arrow: a production reads PREDECESSOR -> SUCCESSOR");
    }
    return Fail(line, begin, "unknown directive '" + t.substr(begin, at - begin) + "'");
  }
  const std::string directive = is;
  if (directive == "later") {
    return Fail(line, begin, "'" + name + ":' is not read yet");
  }
  // Looked up by the directive and not by the word used for it, so "angle" after "delta" counts as
  // given twice.
  const auto given = given_.find(directive);
  if (given != given_.end()) {
    return Fail(line, begin, "'" + directive + "' is given twice (first on line " +
                                 std::to_string(given->second) + ")");
  }
  given_[directive] = line.number;
  const std::size_t value = at + 1;
  if (directive == "n") {
    double n;
    if (!ConstantValue(line, value, end, &n)) return false;
    // Also refuses NaN and infinity, so the cast to int below is exact.
    if (!(n >= 0 && n <= kMostSteps && n == std::floor(n))) {
      return Fail(line, value, "n must be a whole number from 0 to " + std::to_string(kMostSteps));
    }
    out_.has_steps = true;
    out_.steps = static_cast<int>(n);
  } else if (directive == "delta") {
    if (!ConstantValue(line, value, end, &out_.delta)) return false;
    // A finite value minus itself is 0; for an infinity or a NaN the difference is NaN, which
    // differs from 0.
    if (out_.delta - out_.delta != 0) return Fail(line, value, "delta must be a finite number of degrees");
    out_.has_delta = true;
  } else if (directive == "tropism") {
    double v[4];
    std::size_t from = value;
    for (int k = 0; k < 4; ++k) {
      // The first three values must each end at a comma outside parentheses; the fourth takes all
      // that is left, so "0, -1, 0, 0.22" gives T = (0, -1, 0) and e = 0.22.
      const std::size_t comma = k < 3 ? Outside(t, ',', from, end) : end;
      if (comma == end && k < 3) {
        return Fail(line, from, "tropism takes four values: Tx, Ty, Tz, e");
      }
      if (!ConstantValue(line, from, comma, &v[k])) return false;
      from = comma + 1;
    }
    out_.has_tropism = true;
    out_.tropism[0] = v[0], out_.tropism[1] = v[1], out_.tropism[2] = v[2];
    out_.elasticity = v[3];
  } else {  // the axiom
    std::vector<ModuleTemplate> word;
    if (!Word(line, value, end, &word)) return false;
    // formals_ is empty here, so the expressions hold no parameters and are worked out once, now.
    // The axiom becomes plain modules, while successors stay templates.
    for (const ModuleTemplate& m : word) {
      Module module;
      module.letter = m.letter;
      module.count = m.count;
      for (unsigned k = 0; k < m.count; ++k) module.parameters[k] = m.parameters[k].Evaluate(nullptr);
      out_.axiom.push_back(module);
    }
    has_axiom_ = true;
  }
  return true;
}

bool Reader::Word(const SourceLine& line, std::size_t begin, std::size_t end,
                  std::vector<ModuleTemplate>* word) {
  const std::string& t = line.text;
  // Keeps positions rather than a count, so that an error can point at a bracket: in "[[F]" the
  // ']' closes the second '[' and the first is reported.
  std::vector<std::size_t> open;  // the "[" not yet closed
  for (std::size_t at = begin; at < end;) {
    const char c = t[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (c == ')') return Fail(line, at, "unbalanced ')'");
    if (c == '(') return Fail(line, at, "'(' without a module before it");
    if (c == ',' || c == ':') return Fail(line, at, std::string("unexpected '") + c + "'");
    const std::size_t place = at++;
    ModuleTemplate m;
    m.letter = c;
    // Looks past blanks for a '(' without moving at, so "F (2)" is one module with a parameter,
    // and "F F" leaves the blank to the next turn of the loop.
    std::size_t next = at;
    while (next < end && IsBlank(t[next])) ++next;
    if (next < end && t[next] == '(') {
      const std::size_t close = Closing(t, next, end);
      if (close == end) return Fail(line, next, "unbalanced '('");
      std::size_t from = next + 1;
      for (;;) {
        const std::size_t comma = Outside(t, ',', from, close);
        // Tested before the next expression is stored, so neither count nor the list can pass
        // kMostParameters.
        if (m.count == kMostParameters) {
          return Fail(line, from, "a module carries at most " + std::to_string(kMostParameters) +
                                      " parameters");
        }
        m.parameters.emplace_back();
        if (!ReadExpression(line, from, comma, *this, &m.parameters.back(), error_)) return false;
        ++m.count;
        if (comma == close) break;
        from = comma + 1;
      }
      at = close + 1;
    }
    if (c == '[') open.push_back(place);
    if (c == ']') {
      if (open.empty()) return Fail(line, place, "unbalanced ']'");
      open.pop_back();
    }
    // Not an error yet, since delta may be given further down. The first such turn is remembered,
    // and Finish reports it if no delta came.
    if (IsTurn(c) && m.count == 0 && !bare_turn_) {
      bare_turn_ = true;
      bare_turn_place_ = Place{line.number, line.ColumnAt(place)};
    }
    used_.push_back({Predecessor{c, m.count}, Place{line.number, line.ColumnAt(place)}});
    word->push_back(std::move(m));
  }
  if (!open.empty()) return Fail(line, open.back(), "unbalanced '['");
  return true;
}

bool Reader::ProductionLine(const SourceLine& line, std::size_t begin, std::size_t end) {
  const std::string& t = line.text;
  // A label "p1:" may stand first.
  if ((t[begin] == 'p' || t[begin] == 'P') && begin + 1 < end && t[begin + 1] >= '0' &&
      t[begin + 1] <= '9') {
    std::size_t at = begin + 1;
    while (at < end && t[at] >= '0' && t[at] <= '9') ++at;
    // Digits without a ':' after them are no label: begin then stays at the 'p', which is read as
    // the predecessor.
    std::size_t colon = at;
    while (colon < end && IsBlank(t[colon])) ++colon;
    if (colon < end && t[colon] == ':') {
      begin = colon + 1;
      while (begin < end && IsBlank(t[begin])) ++begin;
    }
  }
  // Always found: Line saw an arrow before end, and the label skipped above holds none.
  std::size_t arrow = t.find("->", begin);
  std::size_t after = arrow + 2;
  // In "F --> FF" the search finds the second '-', at 3; the arrow moves back to 2 so that the
  // first '-' is not left over as part of the predecessor, while the successor still starts at 5.
  // A predecessor '-' therefore needs a blank before its arrow.
  if (arrow > begin && t[arrow - 1] == '-') --arrow;  // "-->"
  if (arrow == begin) return Fail(line, begin, "a production needs a predecessor before its arrow");
  // The predecessor, then its parameters or probability, then a condition.
  const std::size_t colon = Outside(t, ':', begin, arrow);
  // Stops at the condition's ':', so comparisons such as "x > 1" in a condition are untouched.
  for (std::size_t i = begin; i < colon; ++i) {
    if (t[i] == '<' || t[i] == '>') {
      return Fail(line, i, "context-sensitive productions are not read yet");
    }
  }
  Pending p;
  p.predecessor.letter = t[begin];
  p.predecessor.count = 0;
  p.stochastic = false;
  p.place = Place{line.number, line.ColumnAt(begin)};
  if (t[begin] == '(' || t[begin] == ')' || t[begin] == ',' || t[begin] == ':') {
    return Fail(line, begin, "a production needs a predecessor before its arrow");
  }
  formals_.clear();
  std::size_t at = begin + 1;
  // At most two groups: parameters, then a probability. "A(x)(0.5)" takes both turns. In "A(0.5)"
  // the first group is not made of names, so it is the probability, and group = 1 ends the loop. A
  // lone name in the first group is a parameter, even when a constant has that name.
  for (int group = 0; group < 2; ++group) {
    while (at < colon && IsBlank(t[at])) ++at;
    if (at >= colon || t[at] != '(') break;
    const std::size_t close = Closing(t, at, colon);
    if (close == colon) return Fail(line, at, "unbalanced '('");
    // Names alone are the parameters; anything else is a probability.
    bool names = group == 0;
    std::vector<std::string> found;
    for (std::size_t from = at + 1; names;) {
      const std::size_t comma = Outside(t, ',', from, close);
      std::size_t b = from, e = comma;
      Trim(t, &b, &e);
      bool name = b < e && IsNameStart(t[b]);
      for (std::size_t i = b; name && i < e; ++i) name = IsNamePart(t[i]);
      if (!name) {
        names = false;
        break;
      }
      const std::string n = t.substr(b, e - b);
      for (const std::string& f : found) {
        if (f == n) return Fail(line, b, "the parameter '" + n + "' is named twice");
      }
      found.push_back(n);
      if (comma == close) break;
      from = comma + 1;
    }
    if (names) {
      if (found.size() > kMostParameters) {
        return Fail(line, at, "a module carries at most " + std::to_string(kMostParameters) +
                                  " parameters");
      }
      formals_ = found;
      p.predecessor.count = static_cast<std::uint8_t>(found.size());
    } else {
      if (!Probability(line, at + 1, close, &p)) return false;
      group = 1;
    }
    at = close + 1;
  }
  while (at < colon && IsBlank(t[at])) ++at;
  if (at < colon) return Fail(line, at, std::string("unexpected '") + t[at] + "' after the predecessor");
  if (colon < arrow) {
    std::size_t b = colon + 1, e = arrow;
    Trim(t, &b, &e);
    if (b == e) return Fail(line, colon, "a condition is missing after ':' (\"*\" means always)");
    // "*" leaves the condition and its key empty, just as no condition does, so productions
    // written either way fall under the same rule.
    if (!(e == b + 1 && t[b] == '*')) {
      if (!ReadExpression(line, b, e, *this, &p.condition, error_)) return false;
      // The key is text, not meaning: "x > 1" and "x>1" share it, "1<x" does not and makes a
      // separate rule.
      for (std::size_t i = b; i < e; ++i) {
        if (!IsBlank(t[i])) p.condition_key += t[i];
      }
    }
  }
  // The successor, then perhaps ": probability".
  const std::size_t last = Outside(t, ':', after, end);
  if (last < end) {
    if (p.stochastic) return Fail(line, last, "a production has one probability, not two");
    if (!Probability(line, last + 1, end, &p)) return false;
  }
  // Must run before formals_ is cleared: the successor's expressions are over the predecessor's
  // parameters.
  if (!Word(line, after, last, &p.production.successor)) return false;
  formals_.clear();
  pending_.push_back(std::move(p));
  return true;
}

// Twelve digits leave out the tail of binary rounding but still show a sum that misses 1 by little
// more than the 1e-9 Finish allows.
std::string Shown(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

bool Reader::Finish(int lines) {
  // Reported at the start of the line after the last one, as no written line is at fault.
  if (!has_axiom_) return FailAt(Place{lines + 1, 1}, "the file gives no axiom (axiom: WORD)");
  if (bare_turn_ && !out_.has_delta) {
    return FailAt(bare_turn_place_,
                  "a turn without its angle in a file without delta (delta = DEGREES)");
  }
  // The rules of each predecessor, in the order their conditions are first
  // written, each condition's productions together.
  struct Group {
    Predecessor predecessor;
    std::string key;
    bool stochastic;
    double sum;
    Place place;
    std::uint32_t rule;
  };
  std::vector<Group> groups;
  std::vector<std::vector<std::uint32_t>> by_predecessor(256 * (kMostParameters + 1));
  for (Pending& p : pending_) {
    const std::size_t slot = static_cast<unsigned char>(p.predecessor.letter) * (kMostParameters + 1) +
                             p.predecessor.count;
    Group* group = nullptr;
    for (const std::uint32_t g : by_predecessor[slot]) {
      // Compared with all groups of the predecessor, not just the one with the same condition, so
      // a predecessor is plain or stochastic throughout.
      if (groups[g].stochastic != p.stochastic) {
        return FailAt(p.place, std::string("'") + p.predecessor.letter +
                                   "' has both plain and stochastic productions");
      }
      if (groups[g].key == p.condition_key) group = &groups[g];
    }
    if (group == nullptr) {
      by_predecessor[slot].push_back(static_cast<std::uint32_t>(groups.size()));
      groups.push_back(Group{p.predecessor, p.condition_key, p.stochastic, 0, p.place, 0});
      group = &groups.back();
      Rule rule;
      rule.condition = std::move(p.condition);
      group->rule = static_cast<std::uint32_t>(out_.rules.size());
      out_.rules.push_back(std::move(rule));
    }
    // Taken after the push_back above, which may move the rules; the group keeps an index for the
    // same reason.
    Rule& rule = out_.rules[group->rule];
    // Of plain productions under one condition the first is the one used.
    if (!p.stochastic && !rule.choices.empty()) continue;
    group->sum = group->sum + p.production.probability;
    rule.choices.push_back(std::move(p.production));
  }
  for (const Group& g : groups) {
    // The tolerance admits rounding: ten times 0.1 does not add up to exactly 1 in binary and
    // passes, while three times 0.33 gives 0.99 and is refused.
    if (g.stochastic && !(std::fabs(g.sum - 1) <= 1e-9)) {
      return FailAt(g.place, std::string("the probabilities of '") + g.predecessor.letter +
                                 "' sum to " + Shown(g.sum) + ", not 1");
    }
  }
  // The rules in one run per predecessor, in the order of their groups.
  std::vector<Rule> ordered;
  // Rules must lie side by side, as Rules holds just a first and a count. If the file gives F, A,
  // then F under another condition, out_.rules holds F, A, F; walking the slots by letter makes it
  // A, F, F, and F gets first 1 and count 2, its conditions still in file order.
  for (std::size_t slot = 0; slot < by_predecessor.size(); ++slot) {
    if (by_predecessor[slot].empty()) continue;
    Rules& r = out_.by_module[slot / (kMostParameters + 1)][slot % (kMostParameters + 1)];
    r.first = static_cast<std::uint32_t>(ordered.size());
    r.count = static_cast<std::uint32_t>(by_predecessor[slot].size());
    for (const std::uint32_t g : by_predecessor[slot]) {
      Rule& rule = out_.rules[groups[g].rule];
      double sum = 0;
      for (const Production& c : rule.choices) {
        // Running sums: probabilities 0.2, 0.3 and 0.5 give thresholds near 0.2 and 0.5, then 1.
        sum = sum + c.probability;
        rule.thresholds.push_back(sum);
      }
      rule.thresholds.back() = 1;  // the last choice takes what the rounding left
      // A single choice of probability 1 leaves nothing to chance, so it does not mark the system
      // stochastic and its forecast stays exact.
      if (rule.choices.size() > 1) out_.stochastic = true;
      if (!rule.condition.Empty()) out_.conditional = true;
      ordered.push_back(std::move(rule));
    }
  }
  out_.rules = std::move(ordered);
  // A module whose letter has productions must have one of its count.
  for (const auto& u : used_) {
    bool letter = false;
    for (unsigned k = 0; k <= kMostParameters; ++k) {
      letter = letter || out_.RulesOf(u.first.letter, k).count > 0;
    }
    // A letter without any production may carry any number of parameters and is kept as it is. But
    // where only A(x) has a production, a bare A would be kept unchanged without a word, so it is
    // refused at the place it was written.
    if (letter && out_.RulesOf(u.first.letter, u.first.count).count == 0) {
      return FailAt(u.second, std::string("'") + u.first.letter + "' with " +
                                  std::to_string(u.first.count) +
                                  (u.first.count == 1 ? " parameter" : " parameters") +
                                  " matches no production of '" + u.first.letter + "'");
    }
  }
  return true;
}

}  // namespace

bool ReadLSystem(const char* text, std::size_t n, LSystem* out, ReadError* error) {
  std::size_t at = 0;
  // A byte-order mark at the start is no character of the file.
  if (n >= 3 && text[0] == '\xef' && text[1] == '\xbb' && text[2] == '\xbf') at = 3;
  // Holds for no bytes at all or a mark alone. A file of blank lines goes on, and fails in Finish
  // for want of an axiom.
  if (at == n) {
    *error = ReadError{1, 1, "the file is empty"};
    return false;
  }
  Reader reader(out, error);
  int number = 0;
  while (at < n) {
    ++number;
    std::size_t end = at;
    while (end < n && text[end] != '\n') ++end;
    SourceLine line;
    if (end - at > kMostLineBytes) {
      // Its column there, counted in characters.
      SourceLine head;
      // Steps back from the limit while it stands on a UTF-8 continuation byte, so that Decode is
      // not handed half a character and does not blame the encoding.
      std::size_t cut = at + kMostLineBytes;
      while (cut > at && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
      // Decoding the part within the limit gives the column, and lets a bad byte in it be reported
      // ahead of the length.
      if (!Decode(text + at, cut - at, number, &head, error)) return false;
      *error = ReadError{number, head.end_column,
                         "a line longer than " + std::to_string(kMostLineBytes) + " bytes"};
      return false;
    }
    if (!Decode(text + at, end - at, number, &line, error)) return false;
    if (!reader.Line(line)) return false;
    // Steps over the newline. One at the very end of the file starts no further line, so "a\n"
    // counts as one line.
    at = end < n ? end + 1 : end;
  }
  return reader.Finish(number);
}

bool ReadLSystem(ByteSource& source, LSystem* out, ReadError* error) {
  std::string text;
  char buffer[1 << 14];
  for (;;) {
    const std::size_t got = source.Get(buffer, sizeof buffer);
    if (got == 0) break;
    text.append(buffer, got);
    // Checked after each block, so an endless source is given up on at most one buffer past the
    // limit.
    if (text.size() > kMostFileBytes) {
      // Where the byte past the most stands, unless a line is refused first.
      text.resize(kMostFileBytes + 1);
      LSystem ignored;
      int line = 1;
      std::size_t start = 0;
      for (std::size_t i = 0; i < kMostFileBytes; ++i) {
        if (text[i] == '\n') ++line, start = i + 1;
      }
      // The line under way at the limit is itself too long, so reading the text up to there must
      // fail, on that line or on an earlier one, and that error is the one given. The system read
      // on the way goes into ignored, and out stays untouched.
      if (kMostFileBytes - start > kMostLineBytes) {
        return ReadLSystem(text.data(), kMostFileBytes, &ignored, error);
      }
      *error = ReadError{line, static_cast<int>(kMostFileBytes - start) + 1,
                         "a file longer than " + std::to_string(kMostFileBytes) + " bytes"};
      return false;
    }
  }
  return ReadLSystem(text.data(), text.size(), out, error);
}

}  // namespace arbolith
