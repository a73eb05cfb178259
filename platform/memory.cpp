/*
 * Serves Memory from the C heap, with one shared instance.
 */
#include "platform/memory.h"

#include <cstdlib>

namespace arbolith {

void* Memory::Allocate(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void* Memory::Reallocate(void* block, std::size_t bytes) {
  // Size 0 could free the block; 1 keeps it.
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void Memory::Release(void* block) { std::free(block); }

Memory& HeapMemory() {
  static Memory heap;
  return heap;
}

}  // namespace arbolith
