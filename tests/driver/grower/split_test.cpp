// The drawing split off the walk gives the bytes of one thread: the echo
// and the scene file of random seeds through buffers small enough that
// every kind of command meets a buffer's end, beside the walk ahead or
// not; a branch stack refused its growth ends the plant and the echo at
// the same "["; a stop after the same segment; the watch asking the
// scene's progress from the walk's thread; and a refused thread or
// buffer falls back to the walk's own thread.
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "driver/grower/drawing_thread.h"
#include "driver/grower/growth.h"
#include "driver/grower/interpreter.h"
#include "driver/grower/scout.h"
#include "driver/grower/seed.h"
#include "model/turtle.h"
#include "tests/support.h"

namespace {

using arbolith::DrawingThread;
using arbolith::GrowthWatch;
using arbolith::Interpreter;
using arbolith::Scout;
using arbolith::Seed;
using arbolith::Turtle;

// Says stop once drawn reaches stop_at (0: never).
class StopAt final : public GrowthWatch {
 public:
  explicit StopAt(std::uint64_t stop_at) : stop_at_(stop_at) {}
  bool Proceed(std::uint64_t drawn) override { return stop_at_ == 0 || drawn < stop_at_; }

 private:
  std::uint64_t stop_at_;
};

struct Ran {
  std::string echo;
  std::string scene;
  bool starved;
};

// How a seed is grown: split with buffers of `buffer` bytes (0: on one
// thread), the walk ahead beside it or not, on a turtle with `room`
// states reserved (the depth when negative) of which `granted`
// growths are granted, stopped after stop_at segments (0: never).
struct How {
  std::size_t buffer = 0;
  bool ahead = false;
  int room = -1;
  int granted = 1 << 30;
  std::uint64_t stop_at = 0;
};

Ran GrowAs(const std::string& text, int depth, const How& how) {
  arbolith_test::InMemoryRun bench;
  // The reserve's own allocation granted beside the growths.
  arbolith_test::GrantFirst memory(how.granted + (how.room != 0 ? 1 : 0));
  bool starved = false;
  {
    Seed seed(text.c_str());
    Turtle turtle(bench.scene, memory);
    EXPECT_TRUE(turtle.Reserve(how.room < 0 ? depth : how.room));
    bench.scene.Begin();
    StopAt watch(how.stop_at);
    Interpreter interpreter(seed, turtle, bench.console, depth, arbolith::HeapMemory(), &watch);
    EXPECT_TRUE(interpreter.Reserve());
    Scout::Handle scout;
    if (how.ahead) scout = Scout::Start(seed, depth, turtle, arbolith::HeapMemory());
    DrawingThread::Handle drawing;
    if (how.buffer > 0) {
      drawing = DrawingThread::Start(seed, turtle, arbolith::HeapMemory(), how.buffer);
    }
    if (how.buffer > 0 && arbolith_test::kThreads) {
      EXPECT_TRUE(drawing.Started());
    }
    if (drawing.Started()) {
      interpreter.GrowPlant(1, *drawing);
      drawing.Finish();
    } else {
      interpreter.GrowPlant(1);
    }
    if (scout.Started()) {
      EXPECT_EQ(scout->Feed().Strayed(), 0u);
      scout.Finish();
    }
    starved = interpreter.Starved();
    bench.scene.Finish();
  }
  return Ran{bench.Shown(), bench.disk.text, starved};
}

int Draws(const std::string& seed) {
  int n = 0;
  for (const char c : seed) n += c == 'd';
  return n;
}

// The deepest level at which the plant stays below `most` segments.
int DepthBelow(const std::string& seed, double most) {
  int depth = 1;
  for (double n = Draws(seed); n * Draws(seed) < most; n *= Draws(seed)) ++depth;
  return depth;
}

TEST(Split, RandomSeedsGiveTheBytesOfOneThread) {
  std::mt19937 rng(36);
  // A buffer of two or three bytes cuts the stream at every command, and
  // hands on as often: on the smaller plants alone.
  struct Size {
    double most;  // segments, fewer than
    std::size_t buffers[2];
  };
  const Size sizes[] = {{200, {2, 3}}, {3000, {61, DrawingThread::kBuffer}}};
  for (int i = 0; i < 50; ++i) {
    const std::string seed = arbolith_test::RandomSeed(rng, 2, 4);
    for (const Size& size : sizes) {
      const int depth = DepthBelow(seed, size.most);
      SCOPED_TRACE("seed \"" + seed + "\" at depth " + std::to_string(depth));
      const Ran plain = GrowAs(seed, depth, How());
      for (const std::size_t buffer : size.buffers) {
        SCOPED_TRACE("buffers of " + std::to_string(buffer));
        How how;
        how.buffer = buffer;
        how.ahead = buffer == 61;
        const Ran split = GrowAs(seed, depth, how);
        ASSERT_EQ(arbolith_test::Parting(split.echo, plain.echo), "");
        ASSERT_EQ(arbolith_test::Parting(split.scene, plain.scene), "");
      }
    }
  }
}

// The walk follows the branch stack's room: within it, a save and a
// stretch of brackets go to the drawing; past it, the stack grows on the
// walk's thread, and a refusal ends both at that "[".
TEST(Split, AStarvedGrowthEndsWhereItEndsOnOneThread) {
  struct Case {
    const char* seed;
    int depth;
  };
  const Case cases[] = {
      {"d[ld[rd", 6},        // a save left open on every level
      {"[[d[l][r]d", 5},     // a stretch of brackets at the room's edge
      {"d[[[[l]]]]d[", 9},   // a stretch nesting four deep
      {"[X5d[Y7d]L3d[", 6},  // modifiers in the saved states
      {"[[[[[[[[[d", 3},     // nine saves before the first draw
  };
  int starved = 0;
  for (const Case& c : cases) {
    for (int granted = 0; granted <= 6; ++granted) {
      for (const int room : {0, 1, 7}) {
        SCOPED_TRACE(std::string(c.seed) + " at depth " + std::to_string(c.depth) + ", room " +
                     std::to_string(room) + ", " + std::to_string(granted) + " growths granted");
        How how;
        how.room = room;
        how.granted = granted;
        const Ran plain = GrowAs(c.seed, c.depth, how);
        how.buffer = 5;
        const Ran split = GrowAs(c.seed, c.depth, how);
        EXPECT_EQ(split.starved, plain.starved);
        EXPECT_EQ(arbolith_test::Parting(split.echo, plain.echo), "");
        EXPECT_EQ(arbolith_test::Parting(split.scene, plain.scene), "");
        starved += plain.starved ? 1 : 0;
      }
    }
  }
  EXPECT_GT(starved, 20);  // most of them did starve
}

TEST(Split, AStopEndsAfterTheSameSegmentAndItsEcho) {
  const char* const seeds[] = {"d[ld][rd]d", "ldX9dQ[id]d", "dL5d[[l]]Y3dd"};
  for (const char* seed : seeds) {
    for (const std::uint64_t stops : {1, 2, 5}) {
      const std::uint64_t stop_at = stops * GrowthWatch::kEvery;
      SCOPED_TRACE(std::string(seed) + ", stopped after " + std::to_string(stop_at));
      How how;
      how.stop_at = stop_at;
      const int depth = 9;
      const Ran plain = GrowAs(seed, depth, how);
      EXPECT_EQ(arbolith_test::CountRecords(plain.scene), stop_at);
      EXPECT_EQ(arbolith_test::Parting(plain.echo, arbolith_test::EchoUpTo(seed, depth, stop_at)),
                "");
      for (const std::size_t buffer : {std::size_t{7}, DrawingThread::kBuffer}) {
        how.buffer = buffer;
        const Ran split = GrowAs(seed, depth, how);
        EXPECT_EQ(arbolith_test::Parting(split.echo, plain.echo), "");
        EXPECT_EQ(arbolith_test::Parting(split.scene, plain.scene), "");
      }
    }
  }
}

// Asks, as the console's progress and its receivers do, on the walk's
// thread, while the drawing thread writes the file: stops once the file
// takes no more.
class WhileWriting final : public GrowthWatch {
 public:
  explicit WhileWriting(const arbolith::SceneWriter& scene) : scene_(scene) {}
  bool Proceed(std::uint64_t) override {
    const unsigned long long sent = scene_.Sent();
    EXPECT_GE(sent, sent_);
    sent_ = sent;
    return scene_.Writing();
  }

 private:
  const arbolith::SceneWriter& scene_;
  unsigned long long sent_ = 0;
};

TEST(Split, TheWatchAsksTheFileFromTheWalkWhileTheDrawingWritesIt) {
  const std::string text = "d[ld][rd]d";
  const int depth = 9;  // 262,144 segments, some 24 MB
  std::string first;
  for (const bool split : {false, true}) {
    for (const auto writes :
         {arbolith::TextStream::Writes::kInPlace, arbolith::TextStream::Writes::kAlongside}) {
      SCOPED_TRACE(std::string(split ? "split, " : "one thread, ") + arbolith_test::NameOf(writes));
      arbolith_test::StringSource source("");
      arbolith_test::StringSink screen;
      arbolith_test::StringSink disk(3000000);  // full after some 32,000 records
      {
        arbolith::Console console(&source, &screen);
        arbolith::TextStream stream(&disk, writes);
        arbolith::SceneWriter scene(stream);
        Seed seed(text.c_str());
        Turtle turtle(scene);
        WhileWriting watch(scene);
        scene.Begin();
        Interpreter interpreter(seed, turtle, console, depth, arbolith::HeapMemory(), &watch);
        ASSERT_TRUE(interpreter.Reserve());
        ASSERT_TRUE(turtle.Reserve(depth));
        DrawingThread::Handle drawing;
        if (split) drawing = DrawingThread::Start(seed, turtle, arbolith::HeapMemory(), 1000);
        if (drawing.Started()) {
          interpreter.GrowPlant(1, *drawing);
          drawing.Finish();
        } else {
          interpreter.GrowPlant(1);
        }
        EXPECT_FALSE(scene.Writing());
        scene.Finish();
      }
      // Stopped long before the plant's end, the file cut where it filled.
      EXPECT_LT(screen.text.size(), 200000u);
      EXPECT_EQ(disk.text.size(), 3000000u);
      if (first.empty()) first = disk.text;
      EXPECT_TRUE(disk.text == first);
    }
  }
}

// A drawing held up by its sink (a reader that holds the file full, for
// as long as it likes) while the walk waits for it to settle before the
// branch stack grows: the walk sleeps until the drawing is done, as it
// sleeps when it waits for a buffer, rather than waking again and again
// to look. Its voluntary switches tell: one for a wait on the drawing,
// thousands over a hold of half a second for a look every few
// microseconds.
class HeldSink final : public arbolith::SegmentSink {
 public:
  void PutSegment(const arbolith::Point&, const arbolith::Point&, float) override {
    if (segments_++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

 private:
  int segments_ = 0;
};

TEST(Split, AWalkWaitingForAHeldDrawingToSettleSleeps) {
#if !defined(__linux__)
  GTEST_SKIP() << "a thread's own switches are counted on Linux";
#else
  if (!arbolith_test::kThreads) GTEST_SKIP() << "built without threads";
  arbolith_test::InMemoryRun bench;
  HeldSink sink;
  Seed seed("d[d");
  Turtle turtle(sink);  // no room reserved: the "[" settles the drawing
  Interpreter interpreter(seed, turtle, bench.console, 1);
  ASSERT_TRUE(interpreter.Reserve());
  DrawingThread::Handle drawing = DrawingThread::Start(seed, turtle, arbolith::HeapMemory(), 2);
  ASSERT_TRUE(drawing.Started());
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  interpreter.GrowPlant(1, *drawing);
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  drawing.Finish();
  EXPECT_FALSE(interpreter.Starved());
  EXPECT_EQ(bench.Shown(), "d[d");
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 50);
#endif
}

// Grow splits the drawing off; refused the drawing thread's room, any of
// its buffers or (in turn) the thread, it draws on the walk's thread.
TEST(Split, GrowFallsBackToOneThreadWhenTheSplitIsRefused) {
  const std::string text = "dd";
  const int depth = 16;  // 65,536 segments
  auto grow = [&](bool split, arbolith::Memory& memory) {
    arbolith_test::InMemoryRun bench;
    {
      Seed seed(text.c_str());
      Turtle turtle(bench.scene, memory);
      bench.scene.Begin();
      EXPECT_EQ(arbolith::Grow(bench.console, seed, depth, turtle, memory, nullptr, false, split),
                arbolith::Grown::kWhole);
      bench.scene.Finish();
    }
    return Ran{bench.Shown(), bench.disk.text, false};
  };
  arbolith_test::FailingMemory none({});
  const Ran plain = grow(false, none);
  // 0: the cursors, 1: the branch stack, 2: the drawing's room, 3 to 5:
  // its buffers.
  for (int refused = 2; refused <= 6; ++refused) {
    SCOPED_TRACE("allocation " + std::to_string(refused) + " refused");
    arbolith_test::FailingMemory memory({refused});
    const Ran split = grow(true, memory);
    EXPECT_TRUE(split.echo == plain.echo);
    EXPECT_TRUE(split.scene == plain.scene);
  }
}

// Counts the blocks it hands out and has not had back.
class Held final : public arbolith::Memory {
 public:
  void* Allocate(std::size_t bytes) override {
    void* const block = Memory::Allocate(bytes);
    if (block != nullptr) ++held;
    return block;
  }
  void Release(void* block) override {
    if (block != nullptr) --held;
    Memory::Release(block);
  }
  int held = 0;
};

// The walk ahead's and the drawing thread's handles own what they
// started: moved, the one moved from holds nothing and the other finishes
// it once, at its end or when another is moved into it; every block comes
// back, and the bytes are those of one thread.
TEST(Split, AHandleFinishesWhatItStartedOnceWhereverItIsMoved) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads starts neither";
  const std::string text = "ldl[dX7]ld";
  const int depth = 6;
  const Ran plain = GrowAs(text, depth, How{});
  Held memory;
  arbolith_test::InMemoryRun bench;
  {
    Seed seed(text.c_str());
    Turtle turtle(bench.scene);
    ASSERT_TRUE(turtle.Reserve(depth));
    bench.scene.Begin();
    Interpreter interpreter(seed, turtle, bench.console, depth);
    ASSERT_TRUE(interpreter.Reserve());
    {
      Scout::Handle scout;
      {
        Scout::Handle first = Scout::Start(seed, depth, turtle, memory);
        ASSERT_TRUE(first.Started());
        scout = std::move(first);
        EXPECT_FALSE(first.Started());
      }
      EXPECT_TRUE(scout.Started());
      const int ahead = memory.held;
      EXPECT_GT(ahead, 0);
      DrawingThread::Handle drawing = DrawingThread::Start(seed, turtle, memory, 64);
      ASSERT_TRUE(drawing.Started());
      DrawingThread::Handle moved(std::move(drawing));
      EXPECT_FALSE(drawing.Started());
      interpreter.GrowPlant(1, *moved);
      moved = DrawingThread::Handle();  // finishes the drawing
      EXPECT_FALSE(moved.Started());
      EXPECT_EQ(memory.held, ahead);
      EXPECT_EQ(scout->Feed().Strayed(), 0u);
    }
    // The scout finished as its handle went.
    EXPECT_EQ(memory.held, 0);
    bench.scene.Finish();
  }
  EXPECT_TRUE(bench.Shown() == plain.echo);
  EXPECT_TRUE(bench.disk.text == plain.scene);
}

}  // namespace
