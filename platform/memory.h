// Heap arrays whose allocation may fail and report it by a null result.
// The tests replace it to make the dialogue's allocations fail.
#ifndef ARBOLITH_PLATFORM_MEMORY_H
#define ARBOLITH_PLATFORM_MEMORY_H

#include <cstddef>

namespace arbolith {

class Memory {
 public:
  virtual ~Memory() = default;
  virtual void* Allocate(std::size_t bytes);  // null when refused
  // The block (from allocate or reallocate, or null) with room for bytes,
  // as many of its first bytes kept as both sizes hold; null when refused,
  // the block then left as it was. Where the system can, a large block
  // grows by moving its pages, not by copying them (glibc's realloc does,
  // with mremap), so that the old and the new block are never resident
  // together. A subclass that refuses allocations refuses these too.
  virtual void* Reallocate(void* block, std::size_t bytes);
  virtual void Release(void* block);  // null is ignored
};

Memory& HeapMemory();

}  // namespace arbolith

#endif
