#include "platform/memory.h"

#include <cstdlib>

namespace arbolith {

void* Memory::allocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void* Memory::reallocate(void* block, std::size_t bytes) {
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void Memory::release(void* block) { std::free(block); }

Memory& HeapMemory() {
  static Memory heap;
  return heap;
}

}  // namespace arbolith
