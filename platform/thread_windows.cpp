// Threads on Windows, through the C++ runtime's. The C runtime runs a
// console signal's handler on a thread of its own, so there is no mask to
// set here.
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

#include "platform/thread.h"

namespace arbolith {

struct Thread {
  std::thread thread;
};

Thread* StartThread(ThreadWork work, void* arg, const char*) {
  Thread* t = new (std::nothrow) Thread;
  if (t == nullptr) return nullptr;
  try {
    t->thread = std::thread(work, arg);
  } catch (const std::system_error&) {
    delete t;
    return nullptr;
  }
  return t;
}

void JoinThread(Thread* thread) {
  thread->thread.join();
  delete thread;
}

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

unsigned UsableProcessors() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1u;
}

}  // namespace arbolith
