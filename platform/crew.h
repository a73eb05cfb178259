// Buffers handed from the thread that fills them to a crew of threads that
// work them side by side, each finishing its buffer in the order they were
// handed over: the stage of a pipeline whose work is too much for one
// thread but whose results must leave it in order.
#ifndef ARBOLITH_PLATFORM_CREW_H
#define ARBOLITH_PLATFORM_CREW_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/memory.h"
#include "platform/thread.h"

namespace arbolith {

class Crew {
 public:
  static constexpr unsigned kMostWorkers = 8;

  // A worker's place in the order: what it does in turn waits for every
  // buffer handed over before its own to be done.
  class Turn {
   public:
    // Waits until every earlier buffer's work has returned; from then on
    // the worker acts alone on whatever the order guards.
    void Await();

   private:
    friend class Crew;
    Turn(Crew& crew, std::uint64_t order) : crew_(crew), order_(order) {}
    Crew& crew_;
    std::uint64_t order_;  // of the buffer being worked, counted from 0
    bool mine_ = false;    // Await() has returned
  };

  // What a worker does with each buffer handed over: bytes[0, n), on the
  // crew thread `worker` (0 to workers - 1), which may call turn.Await()
  // once; the turn is awaited on its return if it was not before, so that
  // the buffers' work ends in the order they were handed over.
  using Work = void (*)(void* arg, unsigned worker, char* bytes, std::size_t n, Turn& turn);

  // `workers` threads (1 to kMostWorkers) for work(arg, ...), and
  // workers + 2 buffers of room bytes from memory, uninitialised; each
  // thread named as StartThread names it. Null when
  // a buffer or a thread was refused.
  static Crew* Start(unsigned workers, std::size_t room, Memory& memory, Work work, void* arg,
                     const char* name = "arbolith");
  // Waits until every buffer handed over was worked, then ends the threads
  // and frees the crew with its buffers.
  static void Finish(Crew* crew);

  // One of the crew's buffers that no work holds, waiting while the crew
  // holds them all; it is the caller's until handed back by Give.
  char* Take();
  // Hands bytes[0, n) over. bytes is one that take returned.
  void Give(char* bytes, std::size_t n);

 private:
  static constexpr unsigned kMostBuffers = kMostWorkers + 2;
  Crew(Work work, void* arg, Memory& memory) : work_(work), arg_(arg), memory_(memory) {}
  struct WorkerStart {
    Crew* crew;
    unsigned worker;
  };
  static void RunWorker(void* start);
  void Run(unsigned worker);
  void AwaitTurn(std::uint64_t order);

  struct Handed {
    char* bytes;
    std::size_t n;
  };

  Work work_;
  void* arg_;
  Memory& memory_;
  unsigned workers_ = 0;
  unsigned buffers_ = 0;
  char* own_[kMostBuffers] = {};  // the buffers this crew allocated
  Thread* threads_[kMostWorkers] = {};
  WorkerStart starts_[kMostWorkers] = {};
  std::mutex lock_;
  std::condition_variable handed_;  // a buffer was handed over, or the end asked for
  std::condition_variable done_;    // a buffer's work returned
  // Guarded by lock_. Invariant: next_taken_ <= next_given_, done_count_
  // <= next_taken_; the waiting buffers are the ones ordered
  // next_taken_ to next_given_ - 1, oldest first, in a ring of kMostBuffers.
  Handed waiting_[kMostBuffers] = {};
  std::uint64_t next_given_ = 0;  // order of the next buffer handed over
  std::uint64_t next_taken_ = 0;  // order of the next buffer a worker takes
  std::uint64_t done_count_ = 0;  // buffers whose work returned, all of the first ones
  char* free_[kMostBuffers] = {};
  unsigned free_count_ = 0;
  bool ending_ = false;  // nothing more will be handed over
};

}  // namespace arbolith

#endif
