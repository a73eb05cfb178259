// Writing a descriptor: WriteSome and WriteUnlessStopped are each system's
// own; WriteAll is shared, on top of WriteSome.
#ifndef ARBOLITH_PLATFORM_DESCRIPTOR_H
#define ARBOLITH_PLATFORM_DESCRIPTOR_H

#include <cstddef>

namespace arbolith {

// Writes all n bytes to a descriptor, retrying short and interrupted
// writes and waiting while a non-blocking one is full; false, with errno
// set, when a write is refused. For the scene file, which is finished even
// after a stop.
bool WriteAll(int fd, const char* bytes, std::size_t n);
// The same for a standard stream, except that a wait for room ends once a
// stop is requested: the rest is dropped and the result is false, with
// errno EINTR. A reader that holds the console full never holds a stop.
bool WriteUnlessStopped(int fd, const char* bytes, std::size_t n);

// Writes all n bytes at offset of a regular file, leaving its end where it
// was for the writes that follow; false, with errno set, when refused.
bool WriteAllAt(int fd, unsigned long long offset, const char* bytes, std::size_t n);

// Cuts a regular file to its first `size` bytes and moves the position of
// the writes that follow there; false, with errno set, when refused.
bool CutAt(int fd, unsigned long long size);

// True when fd is a regular file; offset is then where its next write
// lands (its end, for one opened to append).
bool RegularAt(int fd, unsigned long long* offset);

// One write of the first of n > 0 bytes, retrying interrupted ones: how
// many were written, or 0, with errno set, when the write was refused.
std::size_t WriteSome(int fd, const char* bytes, std::size_t n);

}  // namespace arbolith

#endif
