// The seed: the user's command string, and a cursor through which the
// interpreter hands one command at a time to be carried out and learns where
// it ended (the levels of growth keep their own positions).
#ifndef ARBOLITH_DRIVER_GROWER_SEED_H
#define ARBOLITH_DRIVER_GROWER_SEED_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace arbolith {

// L, R, X and Y modify the turtle by the character after them, which is
// their argument and never a command of its own.
constexpr bool IsModifier(char c) { return c == 'L' || c == 'R' || c == 'X' || c == 'Y'; }

class Seed {
 public:
  static constexpr std::size_t kRoom = 100;  // characters a seed keeps

  Seed() = default;
  explicit Seed(const char* text) { Assign(text); }

  // Keeps the first kRoom characters of text; the cursor goes to 0.
  void Assign(const char* text);

  void Seek(int p) { pos_ = static_cast<std::uint16_t>(p); }
  int Position() const { return pos_; }
  void Step() { ++pos_; }
  // The caller asks only while Position() <= Length(): index Length() is
  // the terminator.
  char Command() const { return text_[pos_]; }
  // The whole text, terminated; Length() characters before the terminator.
  const char* Text() const { return text_.data(); }
  int Length() const { return length_; }

 private:
  std::array<char, kRoom + 1> text_{};  // zero-terminated
  std::uint16_t pos_ = 0;               // index of the character Command() returns
  std::uint16_t length_ = 0;            // characters before the terminator
};

}  // namespace arbolith

#endif
