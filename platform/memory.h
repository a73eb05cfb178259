// Heap arrays whose allocation may fail and report it by a null result.
// The tests replace it to make the dialogue's allocations fail.
#ifndef ARBOLITH_PLATFORM_MEMORY_H
#define ARBOLITH_PLATFORM_MEMORY_H

#include <cstddef>

namespace arbolith {

class Memory {
 public:
  virtual ~Memory() = default;
  virtual void* allocate(std::size_t bytes);  // null when refused
  virtual void release(void* block);          // null is ignored
};

Memory& HeapMemory();

}  // namespace arbolith

#endif
