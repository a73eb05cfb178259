// Where bytes go: a file descriptor in the program, memory in the tests.
#ifndef ARBOLITH_MODEL_SINK_H
#define ARBOLITH_MODEL_SINK_H

#include <cstddef>

namespace arbolith {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or returns false; after false, some may be lost.
  virtual bool put(const char* bytes, std::size_t n) = 0;
};

// Writes to a descriptor it does not own, retrying short writes and EINTR.
class FdSink final : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool put(const char* bytes, std::size_t n) override;

 private:
  int fd_;
};

}  // namespace arbolith

#endif
