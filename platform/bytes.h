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
  virtual std::size_t Get(char* bytes, std::size_t n) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or returns false; after false, some may be lost.
  virtual bool Put(const char* bytes, std::size_t n) = 0;
  // Writes the first of n > 0 bytes: returns how many it kept, at least
  // one, or 0 when it refused them. A sink that cannot take part of a write
  // takes all or nothing.
  virtual std::size_t PutSome(const char* bytes, std::size_t n) { return Put(bytes, n) ? n : 0; }
  // Ends the writing: true when everything put has been kept.
  virtual bool Close() { return true; }
  // Writes n bytes again at offset, over bytes put before, all or nothing;
  // false when it cannot (a pipe has no way back) or the write failed. A
  // .glb fills in its head this way once its body is out.
  virtual bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) {
    static_cast<void>(offset), static_cast<void>(bytes), static_cast<void>(n);
    return false;
  }
  // True when Rewrite() can succeed.
  virtual bool Seekable() const { return false; }
};

// The one loop of every whole write of the program (to a sink, to a
// descriptor, to the console): hands the bytes not yet taken to
// take(bytes, n), which returns how many it took, at least one, or 0 when
// it refused them; then nothing more is tried. Adds what was taken to sent.
// Nothing is handed twice.
template <class Take>
bool TakeAll(Take take, const char* bytes, std::size_t n, unsigned long long& sent) {
  while (n > 0) {
    const std::size_t done = take(bytes, n);
    if (done == 0) return false;
    sent += done;
    bytes += done;
    n -= done;
  }
  return true;
}
template <class Take>
bool TakeAll(Take take, const char* bytes, std::size_t n) {
  unsigned long long sent = 0;
  return TakeAll(take, bytes, n, sent);
}

// Sends all n bytes, retrying the writes the sink takes in part, and adds
// what it took to sent; false once the sink refuses.
bool SendAll(ByteSink& sink, const char* bytes, std::size_t n, unsigned long long& sent);

}  // namespace arbolith

#endif
