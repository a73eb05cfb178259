// Threads on POSIX systems.
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <new>

#include "platform/thread.h"

namespace arbolith {

struct Thread {
  pthread_t id;
  ThreadWork work;
  void* arg;
};

namespace {

extern "C" void* RunThread(void* thread) {
  Thread* t = static_cast<Thread*>(thread);
  t->work(t->arg);
  return nullptr;
}

// The work needs little stack: writing batches, forming records from
// chunks of segments, and once a line on standard error. The
// default stack (the stack limit, often 8 MiB) would cost address space that
// a tight limit on it cannot spare.
constexpr std::size_t kStack = 256 * 1024;

}  // namespace

Thread* StartThread(ThreadWork work, void* arg, const char* name) {
  Thread* t = new (std::nothrow) Thread{pthread_t{}, work, arg};
  if (t == nullptr) return nullptr;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete t;
    return nullptr;
  }
  pthread_attr_setstacksize(&attr, kStack);  // refused below the minimum: the default then
  // The new thread starts with every asynchronous signal blocked, so that
  // none is ever handled there, not even one that arrives as it starts; the
  // faults a thread causes itself stay unblocked.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, sig);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const int made = pthread_create(&t->id, &attr, RunThread, t);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attr);
  if (made != 0) {
    delete t;
    return nullptr;
  }
#if defined(__linux__)
  pthread_setname_np(t->id, name);  // a longer name is refused, and the thread runs unnamed
#else
  (void)name;
#endif
  return t;
}

void JoinThread(Thread* thread) {
  pthread_join(thread->id, nullptr);
  delete thread;
}

void Pause() {
  const timespec pause{0, 50 * 1000};
  nanosleep(&pause, nullptr);
}

unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
  }
#endif
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace arbolith
