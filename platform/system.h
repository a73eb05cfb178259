// The operating system as the program sees it: the standard descriptors and
// one output file. Everything that differs between systems sits behind
// these few declarations.
#ifndef ARBOLITH_PLATFORM_SYSTEM_H
#define ARBOLITH_PLATFORM_SYSTEM_H

#include <cstddef>

#include "platform/bytes.h"

namespace arbolith {

// Makes the process fit to run: standard descriptors 0 to 2 exist (a
// missing one would be handed to the scene file by its open, and the
// console would then write into the plant), and a reader that goes away
// does not stop the program. False when that cannot be arranged.
bool PrepareProcess();

// Reads a standard descriptor it does not own; a read error counts as the
// end of input.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  std::size_t get(char* bytes, std::size_t n) override;

 private:
  int fd_;
};

// Writes to a descriptor it does not own, retrying short writes.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool put(const char* bytes, std::size_t n) override;

 private:
  int fd_;
};

// A file created or emptied by the open, written and never read; owns its
// descriptor.
class OutputFile final : public ByteSink {
 public:
  explicit OutputFile(const char* name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  bool put(const char* bytes, std::size_t n) override;
  bool close() override;

 private:
  int fd_ = -1;  // the open file, or -1
};

}  // namespace arbolith

#endif
