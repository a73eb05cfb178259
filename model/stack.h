// A growable stack of plain values whose storage comes from a Memory, so
// that a refused allocation is a result the caller handles, never a throw.
#ifndef ARBOLITH_MODEL_STACK_H
#define ARBOLITH_MODEL_STACK_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/memory.h"

namespace arbolith {

template <class T>
class Stack {
  // Growing moves the values as bytes and never runs a destructor.
  static_assert(std::is_trivially_copyable<T>::value, "a Stack holds plain values");
  static_assert(std::is_trivially_destructible<T>::value, "a Stack holds plain values");

 public:
  // limit: the most values the stack will ever hold.
  explicit Stack(Memory& memory, std::size_t limit) : memory_(memory), limit_(limit) {}
  ~Stack() { memory_.Release(data_); }
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // Room for n values in all (at most the limit); false, keeping what is
  // held, when the storage is refused.
  bool Reserve(std::size_t n) {
    n = std::min(n, limit_);
    if (n <= room_) return true;
    // Grown where it lies, not copied to a new block: at the last growth
    // of a deep stack the old block and the new one would otherwise be
    // resident together, the largest part of the program's peak.
    void* block = memory_.Reallocate(data_, sizeof(T) * n);
    if (block == nullptr) return false;
    data_ = static_cast<T*>(block);
    std::uninitialized_value_construct_n(data_ + room_, n - room_);
    room_ = n;
    return true;
  }

  // False, changing nothing, at the limit or when more room is refused.
  bool Push(const T& value) {
    if (size_ == room_ && (size_ == limit_ || !Reserve(size_ < 8 ? 8 : 2 * size_))) return false;
    data_[size_++] = value;
    return true;
  }
  // The caller guarantees the stack is not empty.
  T Pop() { return data_[--size_]; }
  // The same into a place of the caller's: the value is copied once, not
  // through a temporary whose halves a wider load would straddle.
  void Pop(T& into) { into = data_[--size_]; }
  // The value pushed last; the caller guarantees the stack is not empty.
  T& Top() { return data_[size_ - 1]; }

  std::size_t Size() const { return size_; }
  std::size_t Room() const { return room_; }  // values it holds without allocating
  bool Empty() const { return size_ == 0; }

 private:
  Memory& memory_;
  std::size_t limit_;
  T* data_ = nullptr;  // room_ values, the first size_ of them held
  std::size_t room_ = 0;
  std::size_t size_ = 0;
};

}  // namespace arbolith

#endif
