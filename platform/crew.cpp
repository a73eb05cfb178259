#include "platform/crew.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace arbolith {

Thread* ThreadStarter::Start(ThreadWork work, void* arg, const char* name) {
  return StartThread(work, arg, name);
}

ThreadStarter& SystemThreads() {
  static ThreadStarter system;
  return system;
}

struct Crew::State {
  State(Work w, void* a, Memory& m) : work(w), arg(a), memory(m) {}

  struct WorkerStart {
    State* state;
    unsigned worker;
  };
  struct Handed {
    char* bytes;
    std::size_t n;
  };

  static void RunWorker(void* start) {
    const WorkerStart* const s = static_cast<const WorkerStart*>(start);
    s->state->Run(s->worker);
  }
  void Run(unsigned worker);
  void AwaitTurn(std::uint64_t order);
  bool Mine(const char* buffer) const {
    for (unsigned i = 0; i < buffers; ++i) {
      if (own[i] == buffer) return true;
    }
    return false;
  }
  void End();  // the threads joined, the buffers freed

  Work work;
  void* arg;
  Memory& memory;
  unsigned size = 0;     // threads asked for, set before the first starts
  unsigned workers = 0;  // threads started, in threads; read by the caller only
  unsigned buffers = 0;  // allocated, in own
  char* own[kMostBuffers] = {};
  Thread* threads[kMostWorkers] = {};
  WorkerStart starts[kMostWorkers] = {};
  std::mutex lock;
  std::condition_variable handed;  // a buffer was handed over, or the end asked for
  std::condition_variable done;    // a buffer's work returned
  // Guarded by lock. Invariant: next_taken <= next_given, done_count <=
  // next_taken; the waiting buffers are the ones ordered next_taken to
  // next_given - 1, oldest first, in a ring with room for every own
  // buffer and the caller's one.
  static constexpr unsigned kRing = kMostBuffers + 1;
  Handed waiting[kRing] = {};
  std::uint64_t next_given = 0;  // order of the next buffer handed over
  std::uint64_t next_taken = 0;  // order of the next buffer a worker takes
  std::uint64_t done_count = 0;  // buffers whose work returned, all of the first ones
  char* free[kMostBuffers] = {};
  unsigned free_count = 0;
  bool ending = false;  // nothing more will be handed over
};

Crew& Crew::operator=(Crew&& other) noexcept {
  if (this != &other) {
    Finish();
    state_ = other.state_;
    other.state_ = nullptr;
  }
  return *this;
}

Crew Crew::Start(unsigned workers, unsigned buffers, std::size_t room, Memory& memory, Work work,
                 void* arg, const char* name, ThreadStarter& threads) {
  if (workers < 1 || workers > kMostWorkers || buffers < 1 || buffers > kMostBuffers) return Crew();
  State* const s = new (std::nothrow) State(work, arg, memory);
  if (s == nullptr) return Crew();
  s->size = workers;
  bool all = true;
  for (unsigned i = 0; i < buffers && all; ++i) {
    s->own[i] = static_cast<char*>(memory.Allocate(room));
    all = s->own[i] != nullptr;
    if (all) {
      s->free[s->free_count++] = s->own[i];
      s->buffers = i + 1;
    }
  }
  for (unsigned i = 0; i < workers && all; ++i) {
    s->starts[i] = State::WorkerStart{s, i};
    s->threads[i] = threads.Start(State::RunWorker, &s->starts[i], name);
    all = s->threads[i] != nullptr;
    if (all) s->workers = i + 1;
  }
  if (!all) {
    s->End();
    return Crew();
  }
  return Crew(s);
}

unsigned Crew::Workers() const { return state_ != nullptr ? state_->size : 0; }

void Crew::Finish() {
  if (state_ == nullptr) return;
  state_->End();
  state_ = nullptr;
}

void Crew::State::End() {
  {
    std::lock_guard<std::mutex> hold(lock);
    ending = true;
  }
  handed.notify_all();
  for (unsigned i = 0; i < workers; ++i) JoinThread(threads[i]);
  for (unsigned i = 0; i < buffers; ++i) memory.Release(own[i]);
  delete this;
}

char* Crew::Take() {
  State& s = *state_;
  std::unique_lock<std::mutex> hold(s.lock);
  s.done.wait(hold, [&s] { return s.free_count > 0; });
  return s.free[--s.free_count];
}

void Crew::Give(char* bytes, std::size_t n) {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.waiting[s.next_given % State::kRing] = State::Handed{bytes, n};
    ++s.next_given;
  }
  s.handed.notify_one();
}

void Crew::Turn::Await() {
  if (mine_) return;
  state_.AwaitTurn(order_);
  mine_ = true;
}

void Crew::State::AwaitTurn(std::uint64_t order) {
  std::unique_lock<std::mutex> hold(lock);
  done.wait(hold, [this, order] { return done_count == order; });
}

void Crew::State::Run(unsigned worker) {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    handed.wait(hold, [this] { return next_taken < next_given || ending; });
    if (next_taken == next_given) return;  // ending, and nothing is left to take
    const std::uint64_t order = next_taken++;
    const Handed h = waiting[order % kRing];
    hold.unlock();
    // A crew of one takes the buffers in order, so each one's turn is its
    // own from the start.
    Turn turn(*this, order, size == 1);
    work(arg, worker, h.bytes, h.n, turn);
    turn.Await();
    hold.lock();
    done_count = order + 1;
    if (Mine(h.bytes)) free[free_count++] = h.bytes;
    // The worker next in order, and the caller waiting for a buffer.
    done.notify_all();
  }
}

}  // namespace arbolith
