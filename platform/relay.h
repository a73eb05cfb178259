// Buffers handed from the thread that fills them to a thread of their own
// that takes them in the order they were handed over: the one piece of
// each stage of a pipeline that runs alongside the main thread.
#ifndef ARBOLITH_PLATFORM_RELAY_H
#define ARBOLITH_PLATFORM_RELAY_H

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "platform/memory.h"
#include "platform/thread.h"

namespace arbolith {

class Relay {
 public:
  // What the relay's thread does with each buffer handed over: bytes[0, n).
  // Runs on that thread only, one buffer at a time.
  using Work = void (*)(void* arg, char* bytes, std::size_t n);

  // A thread for work(arg, ...) with `buffers` buffers (2 to kMostBuffers)
  // of room bytes from memory, uninitialised, named as StartThread names
  // it. Null when a buffer or the thread was refused.
  static Relay* Start(std::size_t room, Memory& memory, Work work, void* arg,
                      const char* name = "arbolith", int buffers = kMostBuffers);
  // Waits until every buffer handed over was worked, then ends the thread
  // and frees the relay with its buffers.
  static void Finish(Relay* relay);

  // One of the relay's buffers that no work holds, waiting while the
  // thread holds them all; it is the caller's until handed back by give.
  char* Take();
  // Hands bytes[0, n) over, to be worked after everything handed over
  // before it. bytes is one that take returned, or, once in the relay's
  // life, a buffer of the caller's own that must stay alive until the
  // relay is finished (the relay does not reuse it).
  void Give(char* bytes, std::size_t n);

  // At most three buffers go round: one being filled by the caller, and
  // two held by the thread, waiting or being worked, so that the thread
  // finds the next one ready while the caller fills the third. With two,
  // the caller fills one while the thread works the other.
  static constexpr int kMostBuffers = 3;

 private:
  Relay(Work work, void* arg, Memory& memory) : work_(work), arg_(arg), memory_(memory) {}
  static void Run(void* relay);
  void Run();
  bool Mine(const char* buffer) const;

  struct Handed {
    char* bytes;
    std::size_t n;
  };

  Work work_;
  void* arg_;
  Memory& memory_;
  int buffers_ = 0;               // in own_
  char* own_[kMostBuffers] = {};  // the buffers this relay allocated, the first buffers_ of them
  Thread* thread_ = nullptr;
  std::mutex lock_;
  std::condition_variable changed_;  // a buffer was handed over or worked, or the end asked for
  // Guarded by lock_. Invariant: the caller's buffers, the waiting and
  // free ones and the one being worked are the buffers_ own ones, and the
  // caller's own one at most once.
  Handed waiting_[kMostBuffers + 1] = {};  // handed over and not yet taken, oldest first
  int waiting_count_ = 0;
  char* free_[kMostBuffers] = {};
  int free_count_ = 0;
  bool ending_ = false;  // nothing more will be handed over
};

}  // namespace arbolith

#endif
