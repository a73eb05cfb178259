// What a writer's crew of formers needs around the crew itself: each
// thread's state of its own (a Former), the chunk being filled on the
// drawing thread and handed over whole, and the flag that stops the formers
// once the file takes no more. The scene file's records and an .obj's
// lines are formed so.
#ifndef ARBOLITH_MODEL_FORMER_CREW_H
#define ARBOLITH_MODEL_FORMER_CREW_H

#include <atomic>
#include <cstddef>
#include <new>

#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

// Former: the state of one crew thread, with a member `char* text`.
template <class Former>
class FormerCrew {
 public:
  FormerCrew() = default;
  FormerCrew(const FormerCrew&) = delete;
  FormerCrew& operator=(const FormerCrew&) = delete;
  ~FormerCrew() { End(); }

  // `formers` threads (1 to Crew::kMostWorkers) for work(arg, ...), with
  // `buffers` chunks of chunk_bytes; each thread's Former made as
  // Former(args...), with a text of text_room bytes, uninitialised (where
  // text_room is 0, the threads have no Former). All from memory, in that
  // order: the Formers, their texts, the chunks, then the threads. False,
  // and nothing held, when any of them was refused.
  template <class... Args>
  bool Start(unsigned formers, unsigned buffers, std::size_t chunk_bytes, std::size_t text_room,
             Memory& memory, Crew::Work work, void* arg, const char* name, const Args&... args);
  bool Started() const { return crew_.Started(); }

  // The chunk being filled, one of the crew's buffers. Precondition: Started().
  char* Chunk() const { return chunk_; }
  // Hands Chunk()[0, n) over and takes the next, waiting while the crew
  // holds every other. Precondition: Started().
  void HandOver(std::size_t n) {
    crew_.Give(chunk_, n);
    chunk_ = crew_.Take();
  }
  // Hands Chunk()[0, n) over, if n > 0, as the last; waits for the crew's
  // work, ends it and frees the Formers. Nothing when not started.
  void End(std::size_t n = 0);

  // On crew thread `worker`, its state.
  Former& operator[](unsigned worker) const { return formers_[worker]; }
  unsigned Formers() const { return count_; }  // with a state of their own

  // True once Stop() was called since the start, so that later chunks are
  // not formed for nothing.
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
  // By the worker whose turn it is, once the file takes no more.
  void Stop() { stopped_.store(true, std::memory_order_relaxed); }

 private:
  void Free();  // the Formers and their texts

  Crew crew_;
  Memory* memory_ = nullptr;   // of the Formers
  Former* formers_ = nullptr;  // count_ of them, each with its text or a null one
  unsigned count_ = 0;
  char* chunk_ = nullptr;  // being filled
  std::atomic<bool> stopped_{false};
};

template <class Former>
template <class... Args>
bool FormerCrew<Former>::Start(unsigned formers, unsigned buffers, std::size_t chunk_bytes,
                               std::size_t text_room, Memory& memory, Crew::Work work, void* arg,
                               const char* name, const Args&... args) {
  End();
  memory_ = &memory;
  stopped_.store(false, std::memory_order_relaxed);
  bool all = true;
  if (text_room > 0) {
    formers_ = static_cast<Former*>(memory.Allocate(formers * sizeof(Former)));
    all = formers_ != nullptr;
    for (unsigned i = 0; i < formers && all; ++i) {
      // Default-initialised without arguments, as an aggregate's arrays
      // are left: only what a chunk uses is ever touched.
      Former* f;
      if constexpr (sizeof...(Args) == 0) {
        f = new (&formers_[i]) Former;
      } else {
        f = new (&formers_[i]) Former(args...);
      }
      count_ = i + 1;
      f->text = static_cast<char*>(memory.Allocate(text_room));
      all = f->text != nullptr;
    }
  }
  if (all) crew_ = Crew::Start(formers, buffers, chunk_bytes, memory, work, arg, name);
  if (!crew_.Started()) {
    Free();
    return false;
  }
  chunk_ = crew_.Take();
  return true;
}

template <class Former>
void FormerCrew<Former>::End(std::size_t n) {
  if (crew_.Started()) {
    if (n > 0) crew_.Give(chunk_, n);
    chunk_ = nullptr;  // the crew frees its buffers, this one too
    crew_.Finish();
  }
  Free();
}

template <class Former>
void FormerCrew<Former>::Free() {
  for (unsigned i = 0; i < count_; ++i) {
    memory_->Release(formers_[i].text);
    formers_[i].~Former();
  }
  if (memory_ != nullptr) memory_->Release(formers_);
  formers_ = nullptr;
  count_ = 0;
}

}  // namespace arbolith

#endif
