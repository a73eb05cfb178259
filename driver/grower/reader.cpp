#include "driver/grower/reader.h"

namespace arbolith {

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int Reader::Peek() {
  if (pos_ == end_) {
    if (eof_) return -1;
    pos_ = 0;
    end_ = in_->Get(buffer_, kRoom);
    if (end_ == 0) {
      eof_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool Reader::Sentry() {
  if (fail_ || eof_) {
    fail_ = true;
    return false;
  }
  if (tie_ != nullptr) tie_->Flush();
  int c = Peek();
  while (c >= 0 && IsBlank(c)) {
    Take();
    c = Peek();
  }
  if (c < 0) {
    fail_ = true;
    return false;
  }
  return true;
}

bool Reader::ReadWord(char* word) {
  if (!Sentry()) return false;
  std::size_t n = 0;
  for (int c = Peek(); c >= 0 && !IsBlank(c); c = Peek()) {
    if (n < Seed::kRoom) word[n++] = static_cast<char>(c);
    Take();
  }
  word[n] = '\0';
  return true;
}

bool Reader::ReadInt(std::int16_t& value) {
  if (!Sentry()) return false;
  bool negative = false;
  int c = Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    Take();
    c = Peek();
  }
  unsigned base = 10;
  bool digits = false;
  if (c == '0') {
    Take();
    c = Peek();
    if (c == 'x' || c == 'X') {
      Take();
      c = Peek();
      base = 16;
    } else {
      base = 8;
      digits = true;  // the "0" itself is an octal numeral
    }
  }
  // Invariant: magnitude is the value of the digits taken, capped just above
  // the clamp so that any number of digits cannot overflow it.
  std::uint32_t magnitude = 0;
  for (;; c = Peek()) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    Take();
    digits = true;
    magnitude = magnitude * base + digit;
    if (magnitude > 32768u) magnitude = 32768u;
  }
  if (!digits) {
    // A lone sign or a bare "0x". Nothing can read again after this failure,
    // so the characters looked at need not go back.
    value = 0;
    fail_ = true;
    return false;
  }
  if (magnitude > 32767u) {
    value = negative ? -32767 : 32767;
    fail_ = true;
    return false;
  }
  const int signed_value = static_cast<int>(magnitude);
  value = static_cast<std::int16_t>(negative ? -signed_value : signed_value);
  return true;
}

bool Reader::ReadChar(char& c) {
  if (!Sentry()) return false;
  c = static_cast<char>(Peek());
  Take();
  return true;
}

}  // namespace arbolith
