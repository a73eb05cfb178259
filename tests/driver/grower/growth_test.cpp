// The growth of one request on its own: both allocations granted grow the
// plant whole; either refused says so on the echo and grows nothing; a
// branch stack that cannot grow later leaves the plant short of its rest.
#include "driver/grower/growth.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support.h"

namespace {

using arbolith::Grown;
using arbolith_test::kTrunk;

struct Outcome {
  Grown grown;
  std::string echo;
  std::string scene;
};

Outcome GrowWith(const std::string& text, int depth, arbolith::Memory& memory) {
  arbolith_test::InMemoryRun bench;
  Outcome out{};
  {
    arbolith::Seed seed(text.c_str());
    arbolith::Turtle turtle(bench.scene, memory);
    bench.scene.Begin();
    out.grown = arbolith::Grow(bench.console, seed, depth, turtle, memory, nullptr);
    bench.scene.Finish();
  }
  out.echo = bench.Shown();
  out.scene = bench.disk.text;
  return out;
}

TEST(Growth, TellsWholeRefusedAndStarvedApart) {
  const std::string sorry = "Sorry! Not enough memory.";
  // The trunk, then one segment above it twice, the bracket bringing the
  // turtle back.
  const std::string up = arbolith_test::Record("0.000000,10.000000,0.000000",
                                               "0.000000,20.000000,0.000000", "2.000000");
  struct {
    const char* seed;
    int depth;
    std::vector<int> refused;  // 0: the cursors, 1: the branch stack, 2: its first growth
    Grown grown;
    std::string echo;
    std::string records;
  } const cases[] = {
      {"d[[d]]d", 1, {}, Grown::kWhole, "d[[d]]d", kTrunk + up + up},
      {"d[[d]]d", 1, {0}, Grown::kRefused, sorry, ""},
      {"d[[d]]d", 1, {1}, Grown::kRefused, sorry, ""},
      {"d[[d]]d", 1, {0, 1}, Grown::kRefused, sorry + sorry, ""},
      // Past the stack's room the second "[" would be lost: the growth
      // ends after the last whole record, before that "[".
      {"d[[d]]d", 1, {2}, Grown::kStarved, "d[", kTrunk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + ", refused " + std::to_string(c.refused.size()));
    arbolith_test::FailingMemory memory(c.refused);
    const Outcome o = GrowWith(c.seed, c.depth, memory);
    EXPECT_EQ(o.grown, c.grown);
    EXPECT_EQ(o.echo, c.echo);
    EXPECT_EQ(o.scene, arbolith_test::SceneOf(c.records));
  }
}

}  // namespace
