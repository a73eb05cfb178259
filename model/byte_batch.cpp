/*
 * Bytes gather in a buffer with kRoom to spare past one batch, so an append may overrun the batch
 * before Used() has Full() send bytes_ of it and carry the rest over. Full batches go to the sink
 * directly or through writer_, which hands back the buffer to fill next. Once good_ is false it
 * stays so, and only Send() writes a partial batch.
 */
#include "model/byte_batch.h"

#include <cstring>

namespace arbolith {

ByteBatch::ByteBatch(ByteSink& sink, Memory& memory, bool alongside, std::size_t bytes)
    : sink_(sink),
      memory_(memory),
      bytes_(bytes),
      own_(static_cast<char*>(memory.Allocate(bytes + kRoom))),
      buf_(own_),
      alongside_(alongside) {
  good_ = own_ != nullptr;
  if (own_ != nullptr) std::memset(own_, 0, bytes_ + kRoom);
}

// A file never finished: its writes end with writer_, before own_ goes.
ByteBatch::~ByteBatch() {
  writer_ = WriterThread();
  memory_.Release(own_);
}

void ByteBatch::Used(char* end) {
  end_ = static_cast<std::size_t>(end - buf_);
  // One Full() is enough: with bytes_ 524288, 524000 waiting and 4096 added, 3808 remain.
  if (end_ >= bytes_) Full();
}

void ByteBatch::Full() {
  if (alongside_ && !tried_) {
    tried_ = true;
    if (good_) writer_ = WriterThread::Start(sink_, bytes_ + kRoom, memory_);
  }
  if (writer_.Started()) {
    buf_ = writer_.Pass(buf_, bytes_, end_);
    if (writer_.Refused()) good_ = false;
  } else {
    if (good_) good_ = sink_.Put(buf_, bytes_);
    std::memmove(buf_, buf_ + bytes_, end_ - bytes_);
  }
  // Counted even after a refusal, so Size() still tells the bytes put.
  sent_ += bytes_;
  end_ -= bytes_;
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
  if (writer_.Started()) {
    writer_.Pass(buf_, end_, end_);
    unsigned long long taken = 0;
    if (!writer_.Finish(taken)) good_ = false;
    buf_ = own_;  // the writer's buffers are gone
  } else if (end_ > 0 && good_) {
    good_ = sink_.Put(buf_, end_);
  }
  sent_ += end_;
  end_ = 0;
  return good_;
}

}  // namespace arbolith
