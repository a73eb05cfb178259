// Buffers handed from the thread that fills them to a crew of threads that
// work them side by side, each finishing its buffer in the order they were
// handed over: the one ordered-chunk stage of every pipeline here. A crew
// of one is a relay (one thread that takes the buffers in order, the
// writes of a file, the forming of its records); more share work too much
// for one thread whose results must still leave in order.
#ifndef ARBOLITH_PLATFORM_CREW_H
#define ARBOLITH_PLATFORM_CREW_H

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/thread.h"

namespace arbolith {

// Who starts a crew's threads: the system (StartThread), or a test's
// stand-in that refuses some of them.
class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // As StartThread; null when refused. A thread it returns is joined with
  // JoinThread.
  virtual Thread* Start(ThreadWork work, void* arg, const char* name);
};
ThreadStarter& SystemThreads();

// Owns its threads and buffers: moved, never copied; destroyed or
// finished, it waits for every buffer handed over, then ends.
class Crew {
 public:
  static constexpr unsigned kMostWorkers = 8;
  // Enough for every worker's buffer, one waiting and one being filled.
  static constexpr unsigned kMostBuffers = kMostWorkers + 2;

  struct State;  // what the threads share, at one place for the crew's life

  // A worker's place in the order: what it does in turn waits for every
  // buffer handed over before its own to be done.
  class Turn {
   public:
    // Waits until every earlier buffer's work has returned; from then on
    // the worker acts alone on whatever the order guards.
    void Await();

   private:
    friend struct State;
    Turn(State& state, std::uint64_t order, bool mine)
        : state_(state), order_(order), mine_(mine) {}
    State& state_;
    std::uint64_t order_;  // of the buffer being worked, counted from 0
    bool mine_;            // Await() has returned, or a crew of one needs none
  };

  // What a worker does with each buffer handed over: bytes[0, n), on the
  // crew thread `worker` (0 to workers - 1), which may call turn.Await();
  // the turn is awaited on its return if it was not before, so that the
  // buffers' work ends in the order they were handed over. A crew of one
  // works them one at a time, in order, and may leave the turn alone.
  using Work = void (*)(void* arg, unsigned worker, char* bytes, std::size_t n, Turn& turn);

  // None: Started() is false, and nothing may be taken or given.
  Crew() = default;
  Crew(Crew&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
  Crew& operator=(Crew&& other) noexcept;
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() { Finish(); }

  // `workers` threads (1 to kMostWorkers) for work(arg, ...), each named
  // `name` as StartThread names it, and `buffers` buffers (1 to
  // kMostBuffers; workers + 1 keep every worker busy while the caller
  // fills one) of room bytes from memory, uninitialised. Not started
  // when a buffer or a thread was refused: the caller then works in place.
  static Crew Start(unsigned workers, unsigned buffers, std::size_t room, Memory& memory, Work work,
                    void* arg, const char* name = "arbolith",
                    ThreadStarter& threads = SystemThreads());
  bool Started() const { return state_ != nullptr; }
  unsigned Workers() const;

  // Waits until every buffer handed over was worked, then ends the threads
  // and frees the buffers, a buffer taken and not handed back too. Not
  // started from then on; nothing when not started.
  void Finish();

  // One of the crew's buffers that no work holds, waiting while the crew
  // holds them all; it is the caller's until handed back by Give.
  // Precondition: Started().
  char* Take();
  // Hands bytes[0, n) over, to be worked after every buffer handed over
  // before it. bytes is one that Take returned, or, once in the crew's
  // life, a buffer of the caller's own that stays alive until the crew is
  // finished (the crew never reuses it). Precondition: Started().
  void Give(char* bytes, std::size_t n);

 private:
  explicit Crew(State* state) : state_(state) {}
  State* state_ = nullptr;  // null: not started
};

}  // namespace arbolith

#endif
