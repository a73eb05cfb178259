// Where bytes come from and go to: the standard streams and the scene file
// in the program, memory in the tests.
#ifndef ARBOLITH_PLATFORM_BYTES_H
#define ARBOLITH_PLATFORM_BYTES_H

#include <cstddef>

namespace arbolith {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; returns how many, 0 at the end of input.
  virtual std::size_t get(char* bytes, std::size_t n) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or returns false; after false, some may be lost.
  virtual bool put(const char* bytes, std::size_t n) = 0;
  // Ends the writing: true when everything put has been kept.
  virtual bool close() { return true; }
};

}  // namespace arbolith

#endif
