// The seed: the user's command string and the one cursor that every growth
// level reads it through.
#ifndef ARBOLITH_DRIVER_SEED_H
#define ARBOLITH_DRIVER_SEED_H

#include <cstdint>

namespace arbolith {

class Seed {
 public:
  Seed() = default;
  explicit Seed(const char* str) { SetString(str); }
  ~Seed() {
    if (string != kNoText) delete[] string;
  }
  Seed(const Seed&) = delete;
  Seed& operator=(const Seed&) = delete;

  // Keeps a copy of str with its terminator; the cursor goes to 0.
  // Returns false, keeping no text, when the copy cannot be allocated.
  bool SetString(const char* str);

  void setpos(int p) { pos = static_cast<std::uint16_t>(p); }
  int getpos() const { return pos; }
  // Steps the cursor; 0 when it now stands past the terminator, else 1.
  int incpos(int inc) {
    pos = static_cast<std::uint16_t>(pos + inc);
    return pos > length ? 0 : 1;
  }
  // Invariant: pos <= length + 1 while the interpreter walks, so the read
  // stays inside the copy; index length is the terminator.
  char getcommand() const { return string[pos]; }
  // The text never changes after SetString, so its length is kept rather
  // than counted on every step of the walk.
  int getstrlen() const { return length; }

 private:
  // A Seed without a text reads as the empty one rather than through a null
  // pointer, so a failed copy cannot crash the walk.
  static char kNoText[1];

  char* string = kNoText;    // own copy, zero-terminated; kNoText before SetString
  std::uint16_t pos = 0;     // index of the character getcommand returns
  std::uint16_t length = 0;  // characters before the terminator
};

}  // namespace arbolith

#endif
