// The commands the walk hands to the drawing, as a stream of bytes: what
// the turtle does for each, and nothing of the echo, the levels or the
// watch. A draw, a turn, a save and a restore are their own character;
// a modifier is its character and its argument's; a stretch of turns
// (steering.h) is one byte naming its start in the seed, whose stretch
// table the drawing holds. The walk writes whole commands into buffers of
// a fixed room and hands each on once it holds no room for the next, so
// that a buffer decodes on its own.
#ifndef ARBOLITH_DRIVER_GROWER_DRAW_OPS_H
#define ARBOLITH_DRIVER_GROWER_DRAW_OPS_H

#include <cstddef>

#include "driver/grower/seed.h"

namespace arbolith {

// A stretch's byte: this plus its start, which the seed's room keeps
// below the byte's top.
constexpr unsigned char kSteerOp = 0x80;
static_assert(kSteerOp + Seed::kRoom <= 0xff, "a stretch's start fits its byte");

class DrawOps {
 public:
  // Takes the full buffer bytes[0, n) and returns the next one, of the
  // same room, to be filled.
  using Hand = char* (*)(void* arg, char* bytes, std::size_t n);

  // buffer: room bytes (at least 2, a modifier's), the first to fill; or
  // null with room 0, for a stream that is given a buffer before its first
  // command.
  DrawOps(char* buffer, std::size_t room, Hand hand, void* arg)
      : buffer_(buffer), at_(buffer), end_(buffer + room), room_(room), hand_(hand), arg_(arg) {}

  // d, i, o, l, r, [ or ].
  void Command(char c) {
    if (at_ == end_) HandOn();
    *at_++ = c;
  }
  // L, R, X or Y, with its argument, any byte.
  void Modify(char c, char argument) {
    if (end_ - at_ < 2) HandOn();
    at_[0] = c;
    at_[1] = argument;
    at_ += 2;
  }
  // The stretch that starts at pos, carried out whole.
  void Steer(int pos) { Command(static_cast<char>(kSteerOp + pos)); }

  // The buffer being filled and its bytes so far; emptied by Drop().
  char* Held() const { return buffer_; }
  std::size_t HeldBytes() const { return static_cast<std::size_t>(at_ - buffer_); }
  // Hands what is held on, if anything, and goes on in the next buffer.
  void HandOnHeld() {
    if (at_ != buffer_) HandOn();
  }

 private:
  void HandOn() {
    buffer_ = hand_(arg_, buffer_, HeldBytes());
    at_ = buffer_;
    end_ = buffer_ + room_;
  }

  char* buffer_;  // being filled
  char* at_;      // its first free byte
  char* end_;     // its end
  std::size_t room_;
  Hand hand_;
  void* arg_;
};

// Carries out bytes[0, n), whole commands as DrawOps wrote them, on to:
// to.Draw(), to.Turn(c), to.Save(), to.Restore(), to.Modify(c, argument)
// and to.Steer(pos).
template <class To>
void DecodeDrawOps(const char* bytes, std::size_t n, To& to) {
  const char* const end = bytes + n;
  for (const char* p = bytes; p < end; ++p) {
    const char op = *p;
    switch (op) {
      case 'd':
        to.Draw();
        break;
      case 'i':
      case 'o':
      case 'l':
      case 'r':
        to.Turn(op);
        break;
      case '[':
        to.Save();
        break;
      case ']':
        to.Restore();
        break;
      case 'L':
      case 'R':
      case 'X':
      case 'Y':
        ++p;
        to.Modify(op, *p);
        break;
      default:
        to.Steer(static_cast<unsigned char>(op) - kSteerOp);
        break;
    }
  }
}

}  // namespace arbolith

#endif
