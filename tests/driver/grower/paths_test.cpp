// Every path a plant can take through the threads gives the same bytes:
// the records formed in place, on one record thread or by a crew of them,
// the directions of new headings computed by the walk or worked out ahead
// of it. Large plants against digests written down from the one-thread
// path; random seeds path against path; and the walk ahead followed
// heading for heading.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "driver/console/console.h"
#include "driver/grower/growth.h"
#include "driver/grower/interpreter.h"
#include "driver/grower/scout.h"
#include "driver/grower/seed.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "tests/support.h"

namespace {

using arbolith::Console;
using arbolith::Interpreter;
using arbolith::SceneWriter;
using arbolith::Scout;
using arbolith::Seed;
using arbolith::TextStream;
using arbolith::Turtle;

struct Path {
  const char* name;
  TextStream::Writes writes;
  SceneWriter::Forms forms;
  unsigned formers;  // record threads, alongside
  bool ahead;        // the directions worked out ahead of the walk
};
const Path kPlain = {"in place", TextStream::Writes::kInPlace, SceneWriter::Forms::kInPlace, 1,
                     false};
const Path kPaths[] = {
    kPlain,
    {"one record thread", TextStream::Writes::kAlongside, SceneWriter::Forms::kAlongside, 1,
     false},
    {"in place, directions ahead", TextStream::Writes::kInPlace, SceneWriter::Forms::kInPlace, 1,
     true},
    {"one record thread, directions ahead", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside, 1, true},
    {"a crew of two", TextStream::Writes::kAlongside, SceneWriter::Forms::kAlongside, 2, false},
    {"a crew of three, directions ahead", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside, 3, true},
    {"a crew of five, directions ahead", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside, 5, true},
};

struct Ran {
  std::string echo;
  std::string scene;
};

// As the dialogue grows a plant, through Grow. scout_always: the walk
// ahead is started for a plant of any size, as Grow starts it only for a
// large one.
Ran GrowOn(const Path& path, const std::string& text, int depth, bool scout_always = false) {
  arbolith_test::StringSource source("");
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk;
  {
    Console console(&source, &screen);
    TextStream stream(&disk, path.writes);
    SceneWriter scene(stream, path.forms, arbolith::HeapMemory(), path.formers);
    Seed seed(text.c_str());
    Turtle turtle(scene);
    scene.Begin();
    if (scout_always && path.ahead) {
      Interpreter interpreter(seed, turtle, console, depth);
      EXPECT_TRUE(interpreter.Reserve());
      EXPECT_TRUE(turtle.Reserve(depth));
      Scout::Handle scout = Scout::Start(seed, depth, turtle, arbolith::HeapMemory());
      interpreter.GrowPlant(1);
      if (scout.Started()) {
        EXPECT_EQ(scout->Feed().Strayed(), 0u);
        scout.Finish();
      }
    } else {
      arbolith::Grow(console, seed, depth, turtle, arbolith::HeapMemory(), nullptr, path.ahead);
    }
    scene.Finish();
    console.Flush();
  }
  return Ran{screen.text, disk.text};
}

TEST(Paths, LargePlantsGiveTheBytesOfOneThread) {
  // Each at least 65,536 segments, so that the walk ahead starts, and
  // several batches; digests of the file as one thread wrote it.
  struct Case {
    const char* seed;
    int depth;
    std::size_t bytes;
    std::uint64_t fnv1a;
    bool threads_step;  // among the few ThreadSanitizer's step grows
  };
  const Case cases[] = {
      {"d[ld][rd]d", 8, 6176032, 0xbf9593f88485b254u, true},
      {"ldldldld", 8, 6339020, 0x870cd9e38bdbd6dfu, true},  // a new heading at every draw
      {"dX9Y8[id][od]d", 8, 6273670, 0x10b71b51f233d52du, false},  // scaled angles on every level
      {"L9R9dddd", 8, 5767197, 0x70b23639ca1f61ceu, false},  // subnormal lengths and radii
      {"d[[[[l]]]][[[[r]]]]d", 16, 6138272, 0x9c71e10d68918f77u, false},
      {"ldldX", 16, 5767521, 0xf417d678cf339f84u, false},  // a modifier of the terminator
      {"dX~lY~dX0od", 11, 17426597, 0x9ca41922e7ac84c4u, false},  // infinite and NaN headings
      {"[dl[dr", 16, 6851536, 0x2c7768565a0fcceu, true},  // saves past what the walk ahead follows
      {"dQrd[i]Zol", 16, 6713153, 0x967ffc18c7a82f7fu, false},  // unknown commands
  };
  for (const Case& c : cases) {
    if (arbolith_test::kThreadSanitizer && !c.threads_step) continue;
    std::string echo;
    for (const Path& path : kPaths) {
      SCOPED_TRACE(std::string(c.seed) + " at depth " + std::to_string(c.depth) + ", " +
                   path.name);
      const Ran g = GrowOn(path, c.seed, c.depth);
      EXPECT_EQ(g.scene.size(), c.bytes);
      EXPECT_EQ(arbolith_test::Fnv1a(g.scene), c.fnv1a);
      if (&path == &kPaths[0]) echo = g.echo;
      EXPECT_TRUE(g.echo == echo);
    }
  }
}

int Draws(const std::string& seed) {
  int n = 0;
  for (const char c : seed) n += c == 'd';
  return n;
}

// Seeds of every kind of command, with two to four "d"s, at a depth that
// gives from one to some twenty thousand segments: several batches, and
// chunks for every former of the largest crew (16,384 segments are eight
// chunks past the first batch). The 150 seeds in four shards, every
// fourth seed in each, so that the test run shares them among its
// processors; each shard draws the whole sequence and grows its own part.
// Under ThreadSanitizer every fifth of them, some thirty.
constexpr int kSeedShards = 4;
class RandomSeeds : public ::testing::TestWithParam<int> {};

TEST_P(RandomSeeds, GiveTheSameBytesOnEveryPath) {
  std::mt19937 rng(30);
  for (int i = 0; i < 150; ++i) {
    const std::string seed = arbolith_test::RandomSeed(rng, 2, 4);
    if (i % kSeedShards != GetParam()) continue;
    if (arbolith_test::kThreadSanitizer && i / kSeedShards % 5 != 0) continue;
    // The deepest level at which the plant stays below 20,000 segments.
    int depth = 1;
    for (double n = Draws(seed); n * Draws(seed) < 20000; n *= Draws(seed)) ++depth;
    SCOPED_TRACE("seed \"" + seed + "\" at depth " + std::to_string(depth));
    const Ran plain = GrowOn(kPlain, seed, depth);
    for (const Path& path : kPaths) {
      if (&path == &kPaths[0]) continue;  // the plain path itself, grown just now
      SCOPED_TRACE(path.name);
      const Ran g = GrowOn(path, seed, depth, true);
      ASSERT_TRUE(g.scene == plain.scene);
      ASSERT_TRUE(g.echo == plain.echo);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Paths, RandomSeeds, ::testing::Range(0, kSeedShards));

// The walk ahead, left to finish before the drawing starts, has put the
// direction of every miss the drawing meets, keyed by its very heading.
TEST(Paths, TheWalkAheadMeetsEveryNewHeadingTheDrawingMeets) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no walk ahead";
  struct Case {
    const char* seed;
    int depth;
  };
  // Fewer new headings than the feed holds, so that the walk ahead ends.
  const Case cases[] = {
      {"ldldldld", 5},        {"dX9Y8[id][od]d", 5}, {"dX~lY~dX0od", 6},
      {"d[li[ro]Xd]Y5od", 5}, {"[dl[dr", 11},         {"ldldX", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + " at depth " + std::to_string(c.depth));
    arbolith_test::InMemoryRun bench;
    Seed seed(c.seed);
    Turtle turtle(bench.scene);
    Interpreter interpreter(seed, turtle, bench.console, c.depth);
    ASSERT_TRUE(interpreter.Reserve());
    ASSERT_TRUE(turtle.Reserve(c.depth));
    Scout::Handle scout = Scout::Start(seed, c.depth, turtle, arbolith::HeapMemory());
    ASSERT_TRUE(scout.Started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!scout->Walked() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(scout->Walked());
    interpreter.GrowPlant(1);
    const arbolith::DirectionFeed& feed = scout->Feed();
    EXPECT_GT(feed.Fed(), 0u);
    EXPECT_EQ(feed.Missed(), 0u);
    EXPECT_EQ(feed.Strayed(), 0u);
    scout.Finish();
    EXPECT_FALSE(scout.Started());
  }
}

// Every buffer and thread of the crew, the writer and the walk ahead comes
// from one memory; refused at each of its allocations in turn, each stage
// falls back to the thread before it, or to its own, with the same bytes.
TEST(Paths, ARefusedAllocationFallsBackWithTheSameBytes) {
  const std::string text = "ldl[dX7]ld";
  const int depth = 9;  // 19,683 segments, about 2 MB
  const Ran plain = GrowOn(kPlain, text, depth);
  for (int granted = 0; granted <= 16; ++granted) {
    SCOPED_TRACE(std::to_string(granted) + " allocations granted");
    arbolith_test::GrantFirst memory(granted);
    arbolith_test::StringSource source("");
    arbolith_test::StringSink screen;
    arbolith_test::StringSink disk;
    {
      Console console(&source, &screen);
      TextStream stream(&disk, TextStream::Writes::kAlongside, memory);
      SceneWriter scene(stream, SceneWriter::Forms::kAlongside, memory, 3);
      Seed seed(text.c_str());
      Turtle turtle(scene);
      Interpreter interpreter(seed, turtle, console, depth);
      ASSERT_TRUE(interpreter.Reserve());
      ASSERT_TRUE(turtle.Reserve(depth));
      scene.Begin();
      {
        // Finished as its handle goes, and not at all when refused.
        const Scout::Handle scout = Scout::Start(seed, depth, turtle, memory);
        interpreter.GrowPlant(1);
      }
      scene.Finish();
      console.Flush();
    }
    EXPECT_TRUE(disk.text == plain.scene);
    EXPECT_TRUE(screen.text == plain.echo);
  }
}

// Hands out blocks aligned as malloc promises, to 16 bytes, and never to
// 64: glibc's block for the walk ahead lay 32 bytes past a line.
class SixteenPastALine : public arbolith::Memory {
 public:
  void* Allocate(std::size_t bytes) override {
    char* const raw = static_cast<char*>(std::malloc(bytes + 80));
    if (raw == nullptr) return nullptr;
    char* const block = raw + (64 - reinterpret_cast<std::uintptr_t>(raw) % 64) % 64 + 16;
    blocks_.push_back({block, raw});
    return block;
  }
  void* Reallocate(void*, std::size_t) override { return nullptr; }
  void Release(void* block) override {
    for (Block& b : blocks_) {
      if (b.block == block) {
        std::free(b.raw);
        b = Block{};
      }
    }
  }

 private:
  struct Block {
    void* block = nullptr;
    void* raw = nullptr;
  };
  std::vector<Block> blocks_;
};

// The walk ahead keeps the drawing's counters and its own on lines of
// their own: its feed must lie where its type says, whatever alignment
// the memory gives. Placed otherwise it is undefined behaviour, and the
// lines shared by the two threads are no longer the ones laid out.
TEST(Paths, TheWalkAheadLiesAlignedInAnyMemory) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no walk ahead";
  SixteenPastALine memory;
  arbolith_test::InMemoryRun bench;
  Seed seed("ldldldld");
  const int depth = 5;
  Turtle turtle(bench.scene);
  Interpreter interpreter(seed, turtle, bench.console, depth);
  ASSERT_TRUE(interpreter.Reserve());
  ASSERT_TRUE(turtle.Reserve(depth));
  Scout::Handle scout = Scout::Start(seed, depth, turtle, memory);
  ASSERT_TRUE(scout.Started());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&*scout) % alignof(Scout), 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&scout->Feed()) % alignof(arbolith::DirectionFeed),
            0u);
  interpreter.GrowPlant(1);
  scout.Finish();
}

}  // namespace
