#include "model/byte_batch.h"

#include <cstring>

namespace arbolith {

ByteBatch::ByteBatch(ByteSink& sink, Memory& memory)
    : sink_(sink), memory_(memory), buf_(static_cast<char*>(memory.Allocate(kBytes + kRoom))) {
  good_ = buf_ != nullptr;
  if (buf_ != nullptr) std::memset(buf_, 0, kBytes + kRoom);
}

ByteBatch::~ByteBatch() { memory_.Release(buf_); }

void ByteBatch::Used(char* end) {
  end_ = static_cast<std::size_t>(end - buf_);
  if (end_ >= kBytes) Full();
}

void ByteBatch::Full() {
  if (good_) good_ = sink_.Put(buf_, kBytes);
  sent_ += kBytes;
  end_ -= kBytes;
  std::memmove(buf_, buf_ + kBytes, end_);
}

void ByteBatch::Put(const char* bytes, std::size_t n) {
  while (n > 0) {
    const std::size_t part = n < kRoom ? n : kRoom;
    std::memcpy(buf_ + end_, bytes, part);
    Used(buf_ + end_ + part);
    bytes += part;
    n -= part;
  }
}

void ByteBatch::Zeros(unsigned long long n) {
  while (n > 0) {
    const std::size_t part = n < kRoom ? static_cast<std::size_t>(n) : kRoom;
    std::memset(buf_ + end_, 0, part);
    Used(buf_ + end_ + part);
    n -= part;
  }
}

bool ByteBatch::Send() {
  if (end_ > 0 && good_) good_ = sink_.Put(buf_, end_);
  sent_ += end_;
  end_ = 0;
  return good_;
}

}  // namespace arbolith
