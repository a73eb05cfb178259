#include "driver/grower/interpreter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::Interpreter;
using arbolith::Seed;
using arbolith::Turtle;
using arbolith_test::kFooter;
using arbolith_test::Record;

struct Walked {
  std::string echo;
  std::string scene;
  int records;
};

struct WalkCase {
  const char* seed;
  int depth;
  std::string echo;  // empty: not checked
  int records;
};

const WalkCase kWalks[] = {
    {"L5d", 2, "L5L5dd", 1},
    {"d[ld]d", 2, "d[ld]dd[ld[ld]dd]d[ld]dd", 9},
    {"d[ld]d", 3, "", 27},
    {"d[ld]d", 1, "d[ld]d", 3},
    {"d[ld]d", 0, "d[ld]d", 3},
    {"d[ld]d", -7, "d[ld]d", 3},
    {"dd", 3, std::string(14, 'd'), 8},
    {"Ld", 4, "Ld", 0},                    // the "d" is an argument
    {"dL", 1, std::string("dL\0", 3), 1},  // the terminator as argument
    {"dQd", 1, "dError!!!\nQd", 2},
    {"5", 1, "Error!!!\n5", 0},
    {"D", 1, "Error!!!\nD", 0},                   // commands are case-sensitive
    {"", 0, std::string("Error!!!\n\0", 10), 0},  // the empty text meets its terminator once
    {"odd", 2, "oodddoddd", 4},
    {"ddL", 2, std::string("ddL\0dddL\0dL\0", 12), 4},
    {"[[d]]", 2, "[[[[d]]d]]", 1},
    {"d[ld][rd]d", 4, "", 256},
    {"\xc8"
     "d",
     1,
     "Error!!!\n\xc8"
     "d",
     1},  // a byte above 127
};

// The walk as the definition reads, one character at a time, by native
// recursion: what the interpreter's copied echo runs must reproduce. It
// stops, as the interpreter does, after the segment that makes drawn reach
// stop_at, or before a "[" whose save is refused. It is an independent
// reference: the four modifier letters are written out here, not taken from
// driver/grower/seed.h's IsModifier, so that a letter lost or added there shows as
// a difference from this walk instead of being shared by both.
class PlainWalk {
 public:
  PlainWalk(const std::string& text, Turtle& turtle, arbolith::Console& echo, int depth,
            std::uint64_t stop_at)
      : text_(text.substr(0, Seed::kRoom)),
        turtle_(turtle),
        echo_(echo),
        depth_(depth),
        stop_at_(stop_at) {}

  void Level(int deep) {
    std::size_t pos = 0;
    do {
      const char c = pos < text_.size() ? text_[pos] : '\0';
      if (c == 'd' && deep < depth_) {
        Level(deep + 1);
        if (stopped_) return;
        echo_.Put('d');
      } else if (c == 'd') {
        turtle_.Draw();
        echo_.Put('d');
        if (++drawn_ == stop_at_) {
          stopped_ = true;
          return;
        }
      } else if (c == 'L' || c == 'R' || c == 'X' || c == 'Y') {
        ++pos;
        const char a = pos < text_.size() ? text_[pos] : '\0';
        const float v = static_cast<float>(static_cast<signed char>(a) - '0');
        if (c == 'L') turtle_.ScaleLength(v);
        if (c == 'R') turtle_.ScaleRadius(v);
        if (c == 'X') turtle_.ScaleXzArc(v);
        if (c == 'Y') turtle_.ScaleYzArc(v);
        echo_.Put(c);
        echo_.Put(a);
      } else {
        turtle_.Turn(c);  // every other command leaves the heading
        // A save refused ends the walk, its "[" not echoed.
        if (c == '[' && !turtle_.SaveState()) {
          stopped_ = true;
          return;
        }
        if (c == ']') turtle_.RestoreState();
        if (std::string("iolr[]").find(c) == std::string::npos || c == '\0') {
          echo_.Write("Error!!!\n");
        }
        echo_.Put(c);
      }
      ++pos;
    } while (pos < text_.size());
  }

 private:
  std::string text_;
  Turtle& turtle_;
  arbolith::Console& echo_;
  int depth_;
  std::uint64_t stop_at_;
  std::uint64_t drawn_ = 0;
  bool stopped_ = false;
};

// Says stop once drawn reaches stop_at.
class StopAt final : public arbolith::GrowthWatch {
 public:
  explicit StopAt(std::uint64_t stop_at) : stop_at_(stop_at) {}
  bool Proceed(std::uint64_t drawn) override { return drawn < stop_at_; }

 private:
  std::uint64_t stop_at_;
};

// How a seed is grown: by the interpreter or by the character walk, on a
// turtle with `room` states reserved (the depth when negative) whose later
// growth is granted or refused, stopped after stop_at segments (0: never).
struct How {
  bool plain = false;
  int room = -1;
  bool grows = true;
  std::uint64_t stop_at = 0;
};

Walked GrowAs(const std::string& text, int depth, const How& how) {
  arbolith_test::InMemoryRun bench;
  arbolith_test::GrantFirst memory(how.grows ? 1000000 : 1);
  {
    Seed seed(text.c_str());
    Turtle plant(bench.scene, memory);
    EXPECT_TRUE(plant.Reserve(how.room < 0 ? depth : how.room));
    bench.scene.Begin();
    if (how.plain) {
      PlainWalk(text, plant, bench.console, depth, how.stop_at).Level(1);
    } else {
      StopAt watch(how.stop_at);
      Interpreter interpreter(seed, plant, bench.console, depth, arbolith::HeapMemory(),
                              how.stop_at != 0 ? &watch : nullptr);
      EXPECT_TRUE(interpreter.Reserve());
      interpreter.GrowPlant(1);
    }
    bench.scene.Finish();
  }
  Walked out;
  out.echo = bench.Shown();
  out.scene = bench.disk.text;
  out.records = static_cast<int>(arbolith_test::CountRecords(out.scene));
  return out;
}

Walked Grow(const std::string& text, int depth) { return GrowAs(text, depth, How()); }

TEST(GrowPlant, CopiedEchoRunsGiveTheBytesOfTheCharacterWalk) {
  std::mt19937 rng(20240613);
  std::uniform_int_distribution<int> depth(-1, 6);
  for (int i = 0; i < 3000; ++i) {
    const std::string seed = arbolith_test::RandomSeed(rng, 0, 3);
    const int d = depth(rng);
    SCOPED_TRACE("seed \"" + seed + "\" at depth " + std::to_string(d));
    const Walked plain = GrowAs(seed, d, How{true});
    const Walked fast = Grow(seed, d);
    ASSERT_EQ(fast.echo, plain.echo);
    ASSERT_EQ(fast.scene, plain.scene);
  }
}

TEST(GrowPlant, SteeringStretchesGiveTheBytesOfTheCharacterWalk) {
  // Stretches of turns and brackets, nested past the stack's room or not,
  // closing or not, met with headings of every kind (the modifiers make
  // huge, infinite and NaN angles), with the stack free to grow or not.
  static const char* const kPieces[] = {"l",  "r",   "i",      "o", "[",  "]",  "[[", "]]",
                                        "lr", "[l]", "[[r]o]", "d", "X~", "Y3", "X0", "L5"};
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> pieces(1, 30);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kPieces / sizeof kPieces[0] - 1);
  std::uniform_int_distribution<int> depth(1, 4);
  std::uniform_int_distribution<int> room(0, 6);
  for (int i = 0; i < 2000; ++i) {
    std::string seed;
    int draws = 0;
    for (int n = pieces(rng); n > 0 && seed.size() < Seed::kRoom - 8; --n) {
      const std::string piece = kPieces[pick(rng)];
      if (piece == "d" && ++draws > 2) continue;  // the plant stays small
      seed += piece;
    }
    const int d = depth(rng);
    const int r = room(rng);
    const bool grows = i % 2 == 0;
    SCOPED_TRACE("seed \"" + seed + "\" at depth " + std::to_string(d) + ", room " +
                 std::to_string(r) + (grows ? ", growing" : ", not growing"));
    const Walked plain = GrowAs(seed, d, How{true, r, grows});
    const Walked fast = GrowAs(seed, d, How{false, r, grows});
    ASSERT_EQ(fast.echo, plain.echo);
    ASSERT_EQ(fast.scene, plain.scene);
  }
}

TEST(GrowPlant, AStoppedWalkEchoesUpToItsLastSegment) {
  // The watch is asked every kEvery segments; each stop must leave the
  // echo and the file of the character walk stopped at the same segment.
  const std::uint64_t every = arbolith::GrowthWatch::kEvery;
  const struct {
    const char* seed;
    int depth;
  } kStops[] = {{"dd", 14}, {"ld[rd]X9d", 9}, {"Q[d]dL", 14}, {"d[i[o]d]]d", 14}};
  for (const auto& c : kStops) {
    for (const std::uint64_t stop : {every, 2 * every, 3 * every}) {
      SCOPED_TRACE(std::string(c.seed) + " stopped at " + std::to_string(stop));
      const Walked plain = GrowAs(c.seed, c.depth, How{true, -1, true, stop});
      const Walked fast = GrowAs(c.seed, c.depth, How{false, -1, true, stop});
      EXPECT_EQ(fast.records, static_cast<int>(stop));
      EXPECT_EQ(fast.echo, plain.echo);
      EXPECT_EQ(fast.scene, plain.scene);
    }
  }
}

TEST(GrowPlant, EchoAndSegmentCount) {
  for (const WalkCase& c : kWalks) {
    SCOPED_TRACE(std::string(c.seed) + " at depth " + std::to_string(c.depth));
    const Walked g = Grow(c.seed, c.depth);
    if (!c.echo.empty()) {
      EXPECT_EQ(g.echo, c.echo);
    }
    EXPECT_EQ(g.records, c.records);
  }
}

TEST(GrowPlant, ExpansionsStartFromTheStateTheyMeet) {
  const Walked g = Grow("d[ld]d", 2);
  const struct {
    const char* start;
    const char* end;
  } kSegments[] = {
      {"0.000000,0.000000,0.000000", "0.000000,10.000000,0.000000"},
      {"0.000000,10.000000,0.000000", "-5.000000,18.660254,0.000000"},
      {"0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000"},
      {"0.000000,20.000000,0.000000", "-5.000000,28.660254,0.000000"},
      {"-5.000000,28.660254,0.000000", "-13.660254,33.660255,0.000000"},
      {"-5.000000,28.660254,0.000000", "-10.000000,37.320507,0.000000"},
      {"0.000000,20.000000,0.000000", "0.000000,30.000000,0.000000"},
      {"0.000000,30.000000,0.000000", "-5.000000,38.660255,0.000000"},
      {"0.000000,30.000000,0.000000", "0.000000,40.000000,0.000000"},
  };
  std::string expected;
  for (const auto& s : kSegments) expected += Record(s.start, s.end, "2.000000");
  const std::size_t first = g.scene.find("   cylinder");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(g.scene.substr(first), expected + kFooter);
}

TEST(GrowPlant, ModifiersAreNotUndoneWhenALevelReturns) {
  const Walked g = Grow("ddL", 2);
  EXPECT_NE(g.scene.find("<0.000000,20.000000,0.000000>,<-0.000000,-28.000000,-0.000000>"),
            std::string::npos);
  EXPECT_NE(g.scene.find("<-0.000000,-28.000000,-0.000000>,<-0.000000,-76.000000,-0.000000>"),
            std::string::npos);
}

TEST(GrowPlant, NestedBracketsRestoreTheirOwnState) {
  // Four states open at once on a stack asked for two: every "]" still
  // brings back the state of its own "[", so each segment starts at the root.
  const Walked g = Grow("[[ld]]d", 2);
  EXPECT_EQ(g.records, 4);
  const char* const kEnds[] = {"-8.660254,5.000000,0.000000", "-5.000000,8.660254,0.000000",
                               "-5.000000,8.660254,0.000000", "0.000000,10.000000,0.000000"};
  std::string expected;
  for (const char* e : kEnds) expected += Record("0.000000,0.000000,0.000000", e, "2.000000");
  EXPECT_EQ(g.scene.substr(g.scene.find("   cylinder")), expected + kFooter);
}

TEST(GrowPlant, TheLargestDepthRunsWithoutDeepNativeRecursion) {
  const Walked g = Grow("d", 32767);
  EXPECT_EQ(g.echo, std::string(32767, 'd'));
  EXPECT_EQ(g.records, 1);
}

}  // namespace
