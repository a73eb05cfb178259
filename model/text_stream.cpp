#include "model/text_stream.h"

#include <algorithm>
#include <cstring>

namespace arbolith {

TextStream::TextStream(Writes writes, Memory& memory, std::size_t batch)
    : alongside_(writes == Writes::kAlongside),
      memory_(memory),
      batch_(batch > 0 ? batch : kBatchBytes),
      first_(AllocateBlock(kFirstBatch + kSlack)),
      buf_(first_.get()) {}

TextStream::~TextStream() {
  FinishWriter();
  memory_.Release(wide_);
}

unsigned long long TextStream::Sent() const {
  return sent_ + (writer_.Started() ? writer_.Sent() : 0);
}

void TextStream::Grow() {
  grown_ = true;
  if (alongside_) writer_ = WriterThread::Start(*sink_, batch_ + kSlack, memory_);
  if (!writer_.Started()) wide_ = static_cast<char*>(memory_.Allocate(batch_ + kSlack));
}

void TextStream::Send() {
  if (writer_.Started()) {
    buf_ = writer_.Pass(buf_, start_, bytes_);
    clean_ = batch_ + kSlack;
    limit_ = batch_;
    if (writer_.Refused()) status_ = Status::kRefused;
  } else {
    if (status_ == Status::kOpen && start_ > 0 && !SendAll(*sink_, buf_, start_, sent_)) {
      status_ = Status::kRefused;
    }
    if (wide_ != nullptr && buf_ != wide_) {
      // Once, on to the larger buffer.
      std::memset(wide_, 0, batch_ + kSlack);
      std::memcpy(wide_, buf_ + start_, bytes_ - start_);
      buf_ = wide_;
      limit_ = batch_;
      clean_ = batch_ + kSlack;
    } else {
      std::memmove(buf_, buf_ + start_, bytes_ - start_);
    }
  }
  handed_ += start_;
  bytes_ -= start_;
  start_ = 0;
}

void TextStream::FinishWriter() {
  if (!writer_.Started()) return;
  if (!writer_.Finish(sent_) && status_ == Status::kOpen) status_ = Status::kRefused;
  // The writer's buffers are gone.
  buf_ = first_.get();
  limit_ = kFirstBatch;
  clean_ = chars_ = start_ = bytes_ = 0;
}

void TextStream::Clean() {
  // Text ends at bytes_; nothing past it is kept.
  const std::size_t from = std::max(clean_, bytes_);
  clean_ = bytes_ + kLineRoom;
  std::memset(buf_ + from, 0, clean_ - from);
}

void TextStream::Cut(std::size_t end) {
  start_ = end;
  chars_ = 0;
  if (start_ < limit_) return;
  // A plant of one batch or less is written at the close, with no thread
  // or larger buffer for it.
  if (!grown_) Grow();
  Send();
}

void TextStream::Append(const char* text, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min(n, kBlock - chars_);
    std::memcpy(buf_ + bytes_, text, k);
    bytes_ += k;
    chars_ += k;
    text += k;
    n -= k;
    if (chars_ == kBlock) Cut(bytes_);
  }
}

void TextStream::LineFeed() {
  buf_[bytes_++] = '\r';
  buf_[bytes_++] = '\n';
  if (++chars_ == kBlock) Cut(bytes_);
}

void TextStream::Write(const char* text, std::size_t n) {
  if (!Writing()) return;
  const char* const end = text + n;
  while (text < end) {
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', end - text));
    if (lf == nullptr) lf = end;
    Append(text, static_cast<std::size_t>(lf - text));
    if (lf == end) break;
    LineFeed();
    text = lf + 1;
  }
}

void TextStream::Write(const char* text) { Write(text, std::strlen(text)); }

void TextStream::EndLine(char* end) {
  const auto n = static_cast<std::size_t>(end - LineStart());
  end[0] = '\r';
  end[1] = '\n';
  bytes_ += n + 2;
  chars_ += n + 1;
  if (!Writing()) {  // nothing more can reach the sink
    chars_ = start_ = bytes_ = 0;
    return;
  }
  if (chars_ < kBlock) return;
  // The block ends inside this line: the characters past its first kBlock
  // are plain ones followed by the line feed, whose CR travels with it.
  const std::size_t over = chars_ - kBlock;
  const std::size_t tail = over == 0 ? 0 : over + 1;
  Cut(bytes_ - tail);
  chars_ = over;
}

void TextStream::Close() {
  if (status_ == Status::kNoFile || status_ == Status::kClosed) return;
  if (bytes_ > start_) Cut(bytes_);
  if (start_ > 0) Send();
  FinishWriter();
  const bool kept = sink_->Close();
  if (status_ == Status::kOpen) status_ = kept ? Status::kClosed : Status::kRefused;
}

}  // namespace arbolith
