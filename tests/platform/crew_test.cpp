// The crew on its own: buffers finished in the order handed over, on one
// to eight workers; a turn held by one worker at a time; the caller held
// up while the crew holds every buffer; a refused buffer or thread at each
// place refusing the crew with nothing left behind; and the handle, which
// finishes what it owns however it ends.
#include "platform/crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::Crew;

// Counts what is allocated and released, and refuses the allocation whose
// turn (from 0) is `refused`.
class CountingMemory final : public arbolith::Memory {
 public:
  explicit CountingMemory(int refused = -1) : refused_(refused) {}
  void* Allocate(std::size_t bytes) override {
    if (turn_++ == refused_) return nullptr;
    void* const block = Memory::Allocate(bytes);
    if (block != nullptr) live_.insert(block);
    return block;
  }
  void Release(void* block) override {
    if (block == nullptr) return;
    EXPECT_EQ(live_.erase(block), 1u) << "released twice, or never allocated";
    Memory::Release(block);
  }
  int Allocations() const { return turn_; }
  std::size_t Live() const { return live_.size(); }

 private:
  int refused_;
  int turn_ = 0;
  std::set<void*> live_;
};

// Starts threads as the system does, and refuses the start whose turn
// (from 0) is `refused`; counts the threads that ran and ended.
class RefusingThreads final : public arbolith::ThreadStarter {
 public:
  explicit RefusingThreads(int refused) : refused_(refused) { runs_.reserve(Crew::kMostWorkers); }
  RefusingThreads(const RefusingThreads&) = delete;
  RefusingThreads& operator=(const RefusingThreads&) = delete;
  arbolith::Thread* Start(arbolith::ThreadWork work, void* arg, const char* name) override {
    if (turn_++ == refused_) return nullptr;
    runs_.push_back(Run{this, work, arg});  // within the room reserved: never moved
    return ThreadStarter::Start(Counted, &runs_.back(), name);
  }
  int Started() const { return turn_; }
  int Ended() const { return ended_.load(); }

 private:
  struct Run {
    RefusingThreads* owner;
    arbolith::ThreadWork work;
    void* arg;
  };
  static void Counted(void* run) {
    const Run* const r = static_cast<const Run*>(run);
    r->work(r->arg);
    r->owner->ended_.fetch_add(1);
  }
  int refused_;
  int turn_ = 0;
  std::vector<Run> runs_;
  std::atomic<int> ended_{0};
};

// The work of the order tests: each buffer holds its number; the work
// takes a random while (chosen from the number, so that a run repeats),
// awaits its turn, and in turn alone appends the number to `order`, with
// no lock but the turn's.
struct Ordered {
  std::vector<std::uint32_t> order;       // touched in turn only
  std::vector<char> finished;             // [number]: its work returned; one writer each
  std::atomic<int> in_turn{0};            // workers past Await() and not yet returned
  std::atomic<int> overlaps{0};           // times two were in turn at once
  std::atomic<unsigned> workers_seen{0};  // bit w: worker w worked a buffer
  std::atomic<int> on_caller{0};          // works run on the caller's thread
  std::thread::id caller = std::this_thread::get_id();
  unsigned seed = 0;
  bool await_every_other = false;  // odd numbers leave the turn to the crew
  // With more than one worker, buffer 0's work waits until buffer 1's has
  // begun, which only another worker can begin: the work is shared
  // whatever the scheduler does.
  bool share = false;
  std::atomic<bool> second_begun{false};
};

void WorkOrdered(void* arg, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn) {
  Ordered* const o = static_cast<Ordered*>(arg);
  EXPECT_EQ(n, sizeof(std::uint32_t));
  std::uint32_t number;
  std::memcpy(&number, bytes, sizeof number);
  o->workers_seen.fetch_or(1u << worker);
  if (std::this_thread::get_id() == o->caller) o->on_caller.fetch_add(1);
  if (o->share && number == 1) o->second_begun.store(true);
  if (o->share && number == 0) {
    // Bounded, so that a crew that never shares fails rather than hangs.
    for (int i = 0; i < 10000 && !o->second_begun.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::mt19937 rng(o->seed * 7919u + number);
  const int micros = std::uniform_int_distribution<int>(0, 300)(rng);
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  if (!o->await_every_other || number % 2 == 0) {
    turn.Await();
    turn.Await();  // a second time returns at once
    if (o->in_turn.fetch_add(1) != 0) o->overlaps.fetch_add(1);
    // Every earlier buffer's work returned, those that never awaited too.
    for (std::uint32_t i = 0; i < number; ++i) EXPECT_TRUE(o->finished[i]) << i << " " << number;
    o->order.push_back(number);
    std::this_thread::sleep_for(std::chrono::microseconds(micros % 50));
    o->in_turn.fetch_sub(1);
  }
  o->finished[number] = 1;
}

void Give(Crew& crew, std::uint32_t number) {
  char* const buffer = crew.Take();
  std::memcpy(buffer, &number, sizeof number);
  crew.Give(buffer, sizeof number);
}

TEST(Crew, FinishesTheBuffersInTheOrderHandedOverOnOneToEightWorkers) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no crew";
  constexpr std::uint32_t kBuffers = 120;
  for (unsigned workers = 1; workers <= Crew::kMostWorkers; ++workers) {
    for (const bool every_other : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + " workers" +
                   (every_other ? ", odd ones not awaiting" : ""));
      Ordered o;
      o.seed = workers;
      o.await_every_other = every_other;
      o.share = workers > 1;
      o.finished.assign(kBuffers, 0);
      CountingMemory memory;
      {
        Crew crew =
            Crew::Start(workers, workers + 2, sizeof(std::uint32_t), memory, WorkOrdered, &o);
        ASSERT_TRUE(crew.Started());
        EXPECT_EQ(crew.Workers(), workers);
        for (std::uint32_t i = 0; i < kBuffers; ++i) Give(crew, i);
        crew.Finish();  // returns once all are worked
        EXPECT_FALSE(crew.Started());
      }
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < kBuffers; ++i) {
        if (!every_other || i % 2 == 0) expected.push_back(i);
      }
      EXPECT_EQ(o.order, expected);
      EXPECT_EQ(o.overlaps.load(), 0);
      EXPECT_EQ(o.on_caller.load(), 0);
      // The work was shared: a busy worker leaves the next buffer to
      // another.
      if (workers > 1) {
        EXPECT_GT(std::bitset<32>(o.workers_seen.load()).count(), 1u);
      }
      EXPECT_EQ(o.workers_seen.load() >> workers, 0u);
      EXPECT_EQ(memory.Allocations(), static_cast<int>(workers + 2));
      EXPECT_EQ(memory.Live(), 0u);
    }
  }
}

// A gate the work waits at until the test opens it.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;
  int worked = 0;  // buffers whose work passed the gate
  void Open() {
    {
      std::lock_guard<std::mutex> hold(lock);
      open = true;
    }
    opened.notify_all();
  }
};

void WorkAtGate(void* arg, unsigned, char*, std::size_t, Crew::Turn&) {
  Gate* const g = static_cast<Gate*>(arg);
  std::unique_lock<std::mutex> hold(g->lock);
  g->opened.wait(hold, [g] { return g->open; });
  ++g->worked;
}

TEST(Crew, TakeWaitsWhileEveryBufferIsHeld) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no crew";
  for (const unsigned buffers : {1u, 2u, 3u}) {
    SCOPED_TRACE(std::to_string(buffers) + " buffers");
    Gate gate;
    Crew crew = Crew::Start(1, buffers, 8, arbolith::HeapMemory(), WorkAtGate, &gate);
    ASSERT_TRUE(crew.Started());
    // Each distinct; the first handed back, held by the work at the gate,
    // the others by the caller.
    std::set<char*> taken;
    for (unsigned i = 0; i < buffers; ++i) taken.insert(crew.Take());
    EXPECT_EQ(taken.size(), buffers);
    char* const first = *taken.begin();
    crew.Give(first, 1);
    std::atomic<char*> got{nullptr};
    std::thread taker([&] { got.store(crew.Take()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(got.load(), nullptr) << "Take returned while the crew held every buffer";
    gate.Open();
    taker.join();
    EXPECT_EQ(got.load(), first);  // the one the work gave back
    crew.Finish();
    EXPECT_EQ(gate.worked, 1);
  }
}

void Count(void* arg, unsigned, char*, std::size_t, Crew::Turn&) {
  static_cast<std::atomic<int>*>(arg)->fetch_add(1);
}

TEST(Crew, ARefusedBufferOrThreadAtAnyPlaceRefusesTheCrewAndHoldsNothing) {
  for (const unsigned workers : {1u, 3u, Crew::kMostWorkers}) {
    const unsigned buffers = workers + 2;
    for (unsigned refused = 0; refused < buffers; ++refused) {
      SCOPED_TRACE(std::to_string(workers) + " workers, buffer " + std::to_string(refused));
      std::atomic<int> worked{0};
      CountingMemory memory(static_cast<int>(refused));
      Crew crew = Crew::Start(workers, buffers, 64, memory, Count, &worked);
      EXPECT_FALSE(crew.Started());
      EXPECT_EQ(crew.Workers(), 0u);
      EXPECT_EQ(memory.Allocations(), static_cast<int>(refused + 1));  // none asked after it
      EXPECT_EQ(memory.Live(), 0u);
    }
    if (!arbolith_test::kThreads) continue;
    for (unsigned refused = 0; refused < workers; ++refused) {
      SCOPED_TRACE(std::to_string(workers) + " workers, thread " + std::to_string(refused));
      std::atomic<int> worked{0};
      CountingMemory memory;
      RefusingThreads threads(static_cast<int>(refused));
      {
        Crew crew = Crew::Start(workers, buffers, 64, memory, Count, &worked, "crew-test", threads);
        EXPECT_FALSE(crew.Started());
      }
      // The threads started before the refusal ended, and were joined.
      EXPECT_EQ(threads.Started(), static_cast<int>(refused + 1));
      EXPECT_EQ(threads.Ended(), static_cast<int>(refused));
      EXPECT_EQ(worked.load(), 0);
      EXPECT_EQ(memory.Live(), 0u);
    }
  }
}

TEST(Crew, WorkersAndBuffersOutsideTheirRangeAreRefused) {
  const struct {
    unsigned workers;
    unsigned buffers;
  } cases[] = {
      {0, 2}, {Crew::kMostWorkers + 1, Crew::kMostBuffers}, {1, 0}, {1, Crew::kMostBuffers + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.buffers) + " buffers");
    std::atomic<int> worked{0};
    CountingMemory memory;
    EXPECT_FALSE(Crew::Start(c.workers, c.buffers, 64, memory, Count, &worked).Started());
    EXPECT_EQ(memory.Allocations(), 0);
  }
}

// Slow work, so that Finish is asked while buffers still wait.
void Slow(void* arg, unsigned, char*, std::size_t, Crew::Turn&) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  static_cast<std::atomic<int>*>(arg)->fetch_add(1);
}

TEST(Crew, FinishWorksEveryBufferHandedOverAndFreesTheOnesStillTaken) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no crew";
  for (const unsigned workers : {1u, 2u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    std::atomic<int> worked{0};
    CountingMemory memory;
    Crew crew = Crew::Start(workers, workers + 2, 64, memory, Slow, &worked);
    ASSERT_TRUE(crew.Started());
    // All but one handed over, waiting behind the slow work, and one kept.
    for (unsigned i = 0; i < workers + 1; ++i) crew.Give(crew.Take(), 1);
    crew.Take();
    crew.Finish();
    EXPECT_EQ(worked.load(), static_cast<int>(workers + 1));
    EXPECT_EQ(memory.Live(), 0u);
    crew.Finish();  // a second time, nothing
  }
  // Nothing handed over at all: it ends at once.
  std::atomic<int> worked{0};
  Crew crew = Crew::Start(2, 4, 64, arbolith::HeapMemory(), Slow, &worked);
  ASSERT_TRUE(crew.Started());
  crew.Finish();
  EXPECT_EQ(worked.load(), 0);
}

// Keeps the bytes of each buffer in the order worked, and never sees the
// caller's own buffer again after its one pass.
struct Kept {
  std::vector<std::string> texts;
  std::vector<const char*> buffers;
};

void Keep(void* arg, unsigned, char* bytes, std::size_t n, Crew::Turn&) {
  Kept* const k = static_cast<Kept*>(arg);
  k->texts.emplace_back(bytes, n);
  k->buffers.push_back(bytes);
}

TEST(Crew, TheCallersOwnBufferIsWorkedOnceAndNeverTaken) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no crew";
  Kept kept;
  char own[16] = "buffer 0";
  std::vector<std::string> given{own};
  {
    Crew crew = Crew::Start(1, 2, 16, arbolith::HeapMemory(), Keep, &kept);
    ASSERT_TRUE(crew.Started());
    crew.Give(own, std::strlen(own));
    for (int i = 1; i < 50; ++i) {
      char* const buffer = crew.Take();
      ASSERT_NE(buffer, own);
      const std::string text = "buffer " + std::to_string(i);
      std::memcpy(buffer, text.data(), text.size());
      crew.Give(buffer, text.size());
      given.push_back(text);
    }
  }  // the handle's end finishes it
  EXPECT_EQ(kept.texts, given);
  ASSERT_FALSE(kept.buffers.empty());
  EXPECT_EQ(kept.buffers[0], own);
  EXPECT_EQ(std::set<const char*>(kept.buffers.begin(), kept.buffers.end()).size(), 3u);
}

TEST(Crew, AMovedHandleOwnsTheCrewAndEachEndFinishesWhatItOwns) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no crew";
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  CountingMemory memory;
  {
    Crew a = Crew::Start(2, 4, 64, memory, Slow, &first);
    ASSERT_TRUE(a.Started());
    a.Give(a.Take(), 1);
    Crew b(std::move(a));
    EXPECT_FALSE(a.Started());  // NOLINT(bugprone-use-after-move): moved from, empty
    ASSERT_TRUE(b.Started());
    b.Give(b.Take(), 1);
    Crew c = Crew::Start(1, 3, 64, memory, Slow, &second);
    ASSERT_TRUE(c.Started());
    c.Give(c.Take(), 1);
    c.Give(c.Take(), 1);
    // Assigned over, c's own crew is finished first: its work all done.
    c = std::move(b);
    EXPECT_EQ(second.load(), 2);
    EXPECT_FALSE(b.Started());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c.Workers(), 2u);
    c.Give(c.Take(), 1);
    Crew& same = c;
    c = std::move(same);  // onto itself, nothing changes
    ASSERT_TRUE(c.Started());
    Crew none;
    EXPECT_FALSE(none.Started());
    c = std::move(none);  // an empty handle over it finishes it
    EXPECT_EQ(first.load(), 3);
    EXPECT_FALSE(c.Started());
    Crew d = Crew::Start(1, 2, 64, memory, Slow, &second);
    d.Give(d.Take(), 1);
  }  // d's end finishes it
  EXPECT_EQ(second.load(), 3);
  EXPECT_EQ(memory.Live(), 0u);
}

}  // namespace
