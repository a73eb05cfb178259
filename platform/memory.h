// Heap arrays whose allocation may fail and report it by a null result.
// The tests replace it to make the dialogue's allocations fail.
#ifndef ARBOLITH_PLATFORM_MEMORY_H
#define ARBOLITH_PLATFORM_MEMORY_H

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace arbolith {

// A buffer from std::malloc, freed with it: not from new, since a refused
// new(nothrow) throws inside before it returns null, and the exception
// itself may find no memory.
struct FreeBlock {
  void operator()(char* block) const { std::free(block); }
};
using MallocBlock = std::unique_ptr<char, FreeBlock>;
// n bytes, or null when refused.
inline MallocBlock AllocateBlock(std::size_t n) {
  return MallocBlock(static_cast<char*>(std::malloc(n)));
}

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
