#include "model/textstream.h"

#include <algorithm>
#include <cstring>

namespace arbolith {

void TextStream::send() {
  if (status_ == Status::kOpen && bytes_ > 0) {
    if (sink_->put(buf_, bytes_)) {
      sent_ += bytes_;
    } else {
      status_ = Status::kRefused;
    }
  }
  chars_ = 0;
  bytes_ = 0;
}

void TextStream::append(const char* text, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min(n, kBlock - chars_);
    std::memcpy(buf_ + bytes_, text, k);
    bytes_ += k;
    chars_ += k;
    text += k;
    n -= k;
    if (chars_ == kBlock) send();
  }
}

void TextStream::linefeed() {
  buf_[bytes_++] = '\r';
  buf_[bytes_++] = '\n';
  if (++chars_ == kBlock) send();
}

void TextStream::write(const char* text, std::size_t n) {
  if (!writing()) return;
  const char* const end = text + n;
  while (text < end) {
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', end - text));
    if (lf == nullptr) lf = end;
    append(text, static_cast<std::size_t>(lf - text));
    if (lf == end) break;
    linefeed();
    text = lf + 1;
  }
}

void TextStream::write(const char* text) { write(text, std::strlen(text)); }

void TextStream::endline(char* end) {
  const auto n = static_cast<std::size_t>(end - linestart());
  end[0] = '\r';
  end[1] = '\n';
  bytes_ += n + 2;
  chars_ += n + 1;
  if (!writing()) {  // nothing more can reach the sink
    chars_ = bytes_ = 0;
    return;
  }
  if (chars_ < kBlock) return;
  // The block ends inside this line. Its first kBlock characters go out
  // now and the rest moves to the front; characters past the block are
  // plain ones followed by the line feed, whose CR travels with it.
  const std::size_t over = chars_ - kBlock;
  const std::size_t tail = over == 0 ? 0 : over + 1;
  const std::size_t keep = bytes_;
  bytes_ -= tail;
  send();
  std::memmove(buf_, buf_ + keep - tail, tail);
  bytes_ = tail;
  chars_ = over;
}

void TextStream::close() {
  if (status_ == Status::kNoFile || status_ == Status::kClosed) return;
  send();
  const bool kept = sink_->close();
  if (status_ == Status::kOpen) status_ = kept ? Status::kClosed : Status::kRefused;
}

}  // namespace arbolith
