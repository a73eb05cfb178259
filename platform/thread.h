// Threads for work that runs alongside the main one (the scene file's
// writing, its records' forming), where the build and the system allow
// them. Such a thread never takes a stop signal:
// the signals arrive on the main thread, whose handler decides the stop.
#ifndef ARBOLITH_PLATFORM_THREAD_H
#define ARBOLITH_PLATFORM_THREAD_H

namespace arbolith {

struct Thread;  // the system's thread and what it runs

using ThreadWork = void (*)(void* arg);

// Starts work(arg) on a new thread; null when there is none to be had
// (threads left out of the build, or refused by the system for want of
// memory or address space). The thread is named `name` (at most 15
// characters) where the system names threads, so that a profile tells
// the threads apart.
Thread* StartThread(ThreadWork work, void* arg, const char* name = "arbolith");
// Waits for the thread's work to end and frees it. Precondition: thread
// came from StartThread.
void JoinThread(Thread* thread);

// Gives the processor up for a short while (some tens of microseconds),
// for a thread that waits on another without a lock to wait on.
void Pause();

// The processors this process may run on (its affinity), at least 1; 1
// where the build has no threads.
unsigned UsableProcessors();

}  // namespace arbolith

#endif
