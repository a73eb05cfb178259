// The reference the golden dialogues' rounding and edge rows are checked
// against: the plant grown as the definition reads, by native recursion
// over the seed's characters, on a turtle of its own whose every direction
// comes from the slow, wide sine and cosine alone, and whose every number
// is written by the exact-decimal text. Nothing of the program's walk,
// turtle, direction cache or number text is shared; only the 64-bit
// arithmetic (numeric/extended.h, compared bit for bit with the x87 unit)
// and the slow path of sine and cosine (compared with MPFR) are.
//
// It is slow on purpose (three wide sines or cosines a segment): keep it to
// small plants.
#ifndef ARBOLITH_TESTS_REFERENCE_WALK_H
#define ARBOLITH_TESTS_REFERENCE_WALK_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/extended.h"
#include "numeric/primitives.h"
#include "numeric/trig_internal.h"
#include "tests/support.h"

namespace arbolith_test {

// Sine (cosine = false) or cosine, correctly rounded: the tiny arguments by
// their proofs, the rest by the slow path; an infinity gives the negative
// default NaN and a NaN comes back quieted, as the program's promise says.
inline double ReferenceSinOrCos(double x, bool cosine) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  if ((b & 0x7ff0000000000000u) == 0x7ff0000000000000u) {
    const bool nan = (b & 0x000fffffffffffffu) != 0;
    return arbolith::DoubleFromBits(nan ? b | 0x0008000000000000u : 0xfff8000000000000u);
  }
  const double magnitude = x < 0 ? -x : x;
  if (!cosine && magnitude < 0x1p-26) return x;  // sin x = x, zeros kept
  if (cosine && magnitude < 0x1p-27) return 1.0;
  return arbolith::trig::SlowSinOrCos(x, cosine);
}

struct ReferencePoint {
  float x, y, z;
};

// The turtle as the definition reads: at the origin heading up, length 10,
// radius 2, turns of 30 degrees; a "[" saves all of it (up to 65,535 open
// saves, then ignored), a "]" brings the last back (ignored when none).
class ReferenceTurtle {
 public:
  void Modify(char letter, float factor) {
    float& field = letter == 'L' ? length_ : letter == 'R' ? radius_ : letter == 'X' ? xz_ : yz_;
    field = arbolith::ExtScaleByTenths(field, factor);
  }
  void Turn(char c) {
    if (c == 'i') yz_ = yz_ - kStep;
    if (c == 'o') yz_ = yz_ + kStep;
    if (c == 'r') xz_ = xz_ - kStep;
    if (c == 'l') xz_ = xz_ + kStep;
  }
  void Save() {
    if (saved_.size() < 65535) saved_.push_back(State{at_, xz_, yz_, radius_, length_});
  }
  void Restore() {
    if (saved_.empty()) return;
    const State s = saved_.back();
    saved_.pop_back();
    at_ = s.at;
    xz_ = s.xz;
    yz_ = s.yz;
    radius_ = s.radius;
    length_ = s.length;
  }
  // One segment: its record as the file holds it.
  std::string Draw() {
    // 0.0174532925: the program's degree, a little below pi/180.
    const double a = arbolith::ExtMulToDouble(xz_, 0.0174532925);
    const double b = arbolith::ExtMulToDouble(yz_, 0.0174532925);
    const float sin_a = static_cast<float>(ReferenceSinOrCos(a, false));
    // The y component takes |sin A|, written so that -0 stays -0 and a
    // NaN has its sign flipped, as the definition's comparison does.
    const float up = sin_a >= 0 ? sin_a : -sin_a;
    const float dx = static_cast<float>(ReferenceSinOrCos(a, true));
    const float dy = arbolith::ExtMulToFloat(up, ReferenceSinOrCos(b, false));
    const float dz =
        arbolith::ExtMulToFloat(ReferenceSinOrCos(a, false), ReferenceSinOrCos(b, true));
    const ReferencePoint end{arbolith::ExtMulAddToFloat(length_, dx, at_.x),
                             arbolith::ExtMulAddToFloat(length_, dy, at_.y),
                             arbolith::ExtMulAddToFloat(length_, dz, at_.z)};
    auto point = [](const ReferencePoint& p) {
      return ExactSixDecimals(p.x) + "," + ExactSixDecimals(p.y) + "," + ExactSixDecimals(p.z);
    };
    const std::string record = Record(point(at_), point(end), ExactSixDecimals(radius_));
    at_ = end;
    return record;
  }

 private:
  static constexpr float kStep = 30;  // degrees
  struct State {
    ReferencePoint at;
    float xz, yz, radius, length;
  };
  ReferencePoint at_{0, 0, 0};
  float xz_ = 90;      // degrees
  float yz_ = 90;      // degrees
  float radius_ = 2;   // scene units
  float length_ = 10;  // scene units
  std::vector<State> saved_;
};

struct ReferenceRun {
  std::string console;
  std::string scene;
};

// The dialogue of a seed (its first 100 characters kept) grown to depth
// (below 1: once), answered at once: the prompts, the echo, the exit
// prompt, and the whole file.
inline ReferenceRun ReferenceDialogue(const std::string& seed, int depth) {
  struct Walk {
    std::string text;
    int depth;
    ReferenceTurtle turtle;
    std::string echo, records;
    void Level(int deep) {
      std::size_t pos = 0;
      do {  // the text's terminator is met once, after its last character
        const char c = pos < text.size() ? text[pos] : '\0';
        if (c == 'd') {
          if (deep < depth) {
            Level(deep + 1);
          } else {
            records += turtle.Draw();
          }
          echo += 'd';
        } else if (c == 'L' || c == 'R' || c == 'X' || c == 'Y') {
          ++pos;
          const char a = pos < text.size() ? text[pos] : '\0';
          turtle.Modify(c, static_cast<float>(static_cast<signed char>(a) - '0'));
          echo += c;
          echo += a;
        } else {
          if (c == '[') turtle.Save();
          if (c == ']') turtle.Restore();
          turtle.Turn(c);
          if (c == '\0' || std::string("iolr[]").find(c) == std::string::npos) {
            echo += "Error!!!\n";
          }
          echo += c;
        }
        ++pos;
      } while (pos < text.size());
    }
  } walk{seed.substr(0, 100), depth, ReferenceTurtle(), "", ""};
  walk.Level(1);
  return ReferenceRun{kPrompts + walk.echo + kExit, SceneOf(walk.records)};
}

// The seed and depth of an input the reference can answer: a seed of no
// blanks, a plain decimal depth from 1 to 32767, and an exit answer, each
// on a line of its own. False for any other input.
inline bool ReferenceAnswers(const std::string& input, std::string* seed, int* depth) {
  const std::size_t first = input.find('\n');
  if (first == std::string::npos || first == 0) return false;
  const std::size_t second = input.find('\n', first + 1);
  if (second == std::string::npos || second == first + 1 || second - first > 6) return false;
  const std::string s = input.substr(0, first);
  const std::string d = input.substr(first + 1, second - first - 1);
  for (const char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0') return false;
  }
  if (d[0] == '0') return false;
  for (const char c : d) {
    if (c < '0' || c > '9') return false;
  }
  const std::string rest = input.substr(second + 1);
  if (rest.empty() || rest.find_first_of(" \t\r\n") != rest.size() - 1 || rest.back() != '\n') {
    return false;
  }
  *seed = s;
  *depth = std::atoi(d.c_str());
  return *depth >= 1 && *depth <= 32767;
}

}  // namespace arbolith_test

#endif
