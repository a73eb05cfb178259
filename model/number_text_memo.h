// Remembers the texts of recently written values. A plant's records repeat
// their numbers: every start point was the end point of an earlier record,
// and the radius rarely changes. The text is a pure function of the float's
// bits, so a hit writes the very bytes that WriteNumberText would.
#ifndef ARBOLITH_MODEL_NUMBER_TEXT_MEMO_H
#define ARBOLITH_MODEL_NUMBER_TEXT_MEMO_H

#include <cstdint>
#include <cstring>

#include "model/number_text.h"
#include "numeric/primitives.h"

namespace arbolith {

class NumberTextMemo {
 public:
  static constexpr std::size_t kText = 24;  // longest text kept; a fixed-size copy

  // Every entry starts as the text of +0, so that a lookup needs no test
  // for an empty entry: a value whose slot holds another's bits misses as
  // before, and +0 (the only value with bits 0) gets its own text.
  NumberTextMemo() {
    char zero[kMaxNumberText];
    const auto n = static_cast<std::uint8_t>(WriteNumberText(zero, 0.0f) - zero);
    for (Entry& e : entries_) {
      e.bits = 0;
      e.length = n;
      std::memcpy(e.text, zero, n);  // "0.000000" fits
    }
  }

  // As WriteNumberText. The caller guarantees kMaxNumberText bytes of
  // initialised room at out (the copies move kText bytes at a time).
  char* Write(char* out, float v) {
    const std::uint32_t bits = BitsOf(v);
    Entry& e = entries_[FibonacciSlot(bits, 8)];
    if (e.bits == bits) {
      std::memcpy(out, e.text, kText);
      return out + e.length;
    }
    char* const end = WriteNumberText(out, v);
    const auto n = static_cast<std::size_t>(end - out);
    if (n <= kText) {
      e.bits = bits;
      e.length = static_cast<std::uint8_t>(n);
      std::memcpy(e.text, out, kText);
    }
    return end;
  }

 private:
  struct Entry {
    std::uint32_t bits = 0;
    std::uint8_t length = 0;  // of the text, at most kText
    char text[kText] = {};
  };
  static_assert(kText <= kMaxNumberText, "the copy stays inside the caller's room");
  Entry entries_[256];  // direct-mapped by the top eight bits of a hash
};

}  // namespace arbolith

#endif
