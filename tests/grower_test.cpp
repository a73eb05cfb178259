/*
 * Grows small plants wholly in memory and compares both outputs, the console echo and the scene
 * text, with fixed expected values. Grow runs one seed at one depth and returns both texts with
 * the number of cylinder records. A table of short seeds checks echo and count; further tests
 * check coordinates where branches, modifiers and nested saves matter. The last test works on the
 * seed's cursor without growing anything.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/interpreter.h"
#include "tests/support.h"

namespace {

using arbolith::Interpreter;
using arbolith::Seed;
using arbolith::Turtle;
using arbolith_test::kFooter;
using arbolith_test::Record;

struct Grown {
  std::string echo;
  std::string scene;
  int records;
};

Grown Grow(const std::string& text, int depth) {
  arbolith_test::Bench bench;
  Grown out;
  {
    Seed seed(text.c_str());
    Turtle plant(bench.scene);
    bench.scene.begin();
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value, which a function returning Grown
    // does not allow.
    EXPECT_TRUE(plant.reserve(depth));
    Interpreter interpreter(seed, plant, bench.console, depth);
    EXPECT_TRUE(interpreter.reserve());
    interpreter.GrowPlant(1);
    bench.scene.finish();
  }
  out.echo = bench.shown();
  out.scene = bench.disk.text;
  out.records = static_cast<int>(arbolith_test::CountRecords(out.scene));
  return out;
}

struct WalkCase {
  const char* seed;
  int depth;
  std::string echo;  // empty: not checked
  int records;
};

// A "d" above the last level runs the whole seed one level down and is echoed only after that
// returns, so "dd" at depth 3 echoes 2 + 4 + 8 = 14 letters and draws 8 segments. Texts holding a
// zero byte carry their length, as a bare literal would be cut there; \xc8 stands apart from "d",
// a hex digit the escape would swallow.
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

TEST(GrowPlant, EchoAndSegmentCount) {
  for (const WalkCase& c : kWalks) {
    SCOPED_TRACE(std::string(c.seed) + " at depth " + std::to_string(c.depth));
    const Grown g = Grow(c.seed, c.depth);
    if (!c.echo.empty()) {
      EXPECT_EQ(g.echo, c.echo);
    }
    EXPECT_EQ(g.records, c.records);
  }
}

// An "l" turns by 30 degrees, so a segment of length 10 then ends 5 to the side and 8.660254 up.
// Rows four to six are the expansion inside the brackets: it starts at height 20 already turned,
// its own "l" makes 60 degrees, and "]" brings the walk back to height 20.
TEST(GrowPlant, ExpansionsStartFromTheStateTheyMeet) {
  const Grown g = Grow("d[ld]d", 2);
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
  // Stops here when nothing was drawn, since substr would throw on npos.
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(g.scene.substr(first), expected + kFooter);
}

// The first expansion draws up to 20, then its "L" turns the length 10 into -48. The second
// expansion still draws with that length: 20 - 48 = -28, then -28 - 48 = -76.
TEST(GrowPlant, ModifiersAreNotUndoneWhenALevelReturns) {
  const Grown g = Grow("ddL", 2);
  EXPECT_NE(g.scene.find("<0.000000,20.000000,0.000000>,<-0.000000,-28.000000,-0.000000>"),
            std::string::npos);
  EXPECT_NE(g.scene.find("<-0.000000,-28.000000,-0.000000>,<-0.000000,-76.000000,-0.000000>"),
            std::string::npos);
}

TEST(GrowPlant, NestedBracketsRestoreTheirOwnState) {
  // Four states open at once on a stack asked for two: every "]" still
  // brings back the state of its own "[", so each segment starts at the root.
  const Grown g = Grow("[[ld]]d", 2);
  EXPECT_EQ(g.records, 4);
  // The inner "l" adds to the outer one, 60 degrees, then 30; the last "d" expands unturned,
  // giving 30 and 0.
  const char* const kEnds[] = {"-8.660254,5.000000,0.000000", "-5.000000,8.660254,0.000000",
                               "-5.000000,8.660254,0.000000", "0.000000,10.000000,0.000000"};
  std::string expected;
  for (const char* e : kEnds) expected += Record("0.000000,0.000000,0.000000", e, "2.000000");
  EXPECT_EQ(g.scene.substr(g.scene.find("   cylinder")), expected + kFooter);
}

TEST(GrowPlant, TheLargestDepthRunsWithoutDeepNativeRecursion) {
  // Each level holds one "d", echoed once, and only the deepest one draws.
  const Grown g = Grow("d", 32767);
  EXPECT_EQ(g.echo, std::string(32767, 'd'));
  EXPECT_EQ(g.records, 1);
}

// The length leaves out the terminator, yet the cursor can rest on it and reads it as a zero byte.
TEST(SeedCursor, StepsReportPassingTheTerminator) {
  Seed seed("ab");
  EXPECT_EQ(seed.length(), 2);
  EXPECT_EQ(seed.command(), 'a');
  seed.step();
  seed.step();  // on the terminator
  EXPECT_EQ(seed.command(), '\0');
  seed.seek(1);
  EXPECT_EQ(seed.position(), 1);
  EXPECT_EQ(seed.command(), 'b');
  Seed none;
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.command(), '\0');
}

}  // namespace
