#include "driver/grower/reader.h"

namespace arbolith {

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int Reader::peek() {
  if (pos_ == end_) {
    if (eof_) return -1;
    pos_ = 0;
    end_ = in_->get(buffer_, kRoom);
    if (end_ == 0) {
      eof_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool Reader::sentry() {
  if (fail_ || eof_) {
    fail_ = true;
    return false;
  }
  if (tie_ != nullptr) tie_->flush();
  int c = peek();
  while (c >= 0 && IsBlank(c)) {
    take();
    c = peek();
  }
  if (c < 0) {
    fail_ = true;
    return false;
  }
  return true;
}

bool Reader::readword(char* word) {
  if (!sentry()) return false;
  std::size_t n = 0;
  for (int c = peek(); c >= 0 && !IsBlank(c); c = peek()) {
    if (n < Seed::kRoom) word[n++] = static_cast<char>(c);
    take();
  }
  word[n] = '\0';
  return true;
}

bool Reader::readint(std::int16_t& value) {
  if (!sentry()) return false;
  bool negative = false;
  int c = peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    take();
    c = peek();
  }
  unsigned base = 10;
  bool digits = false;
  if (c == '0') {
    take();
    c = peek();
    if (c == 'x' || c == 'X') {
      take();
      c = peek();
      base = 16;
    } else {
      base = 8;
      digits = true;  // the "0" itself is an octal numeral
    }
  }
  // Invariant: magnitude is the value of the digits taken, capped just above
  // the clamp so that any number of digits cannot overflow it.
  std::uint32_t magnitude = 0;
  for (;; c = peek()) {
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
    take();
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

bool Reader::readchar(char& c) {
  if (!sentry()) return false;
  c = static_cast<char>(peek());
  take();
  return true;
}

}  // namespace arbolith
