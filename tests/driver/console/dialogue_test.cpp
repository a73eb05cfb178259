// The dialogue in process, where its allocations can be refused. The whole
// runs it shares with the built program are the table in process/whole_run_test.cpp.
#include "driver/console/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kPrompts;
using arbolith_test::SceneOf;

struct DialogueFixture : ::testing::Test {
  std::string Scene() const { return arbolith_test::ReadFile(path); }
  // Runs the whole program in process; returns the console text.
  std::string Run(const std::string& input, arbolith::Memory& memory = arbolith::HeapMemory()) {
    arbolith_test::InMemoryRun bench(input);
    status = arbolith::RunDialogue(bench.console, path.c_str(), memory);
    return bench.Shown();
  }
  arbolith_test::TempFolder folder;
  std::string path = folder.File("Plant.inc");
  int status = -1;
};

TEST_F(DialogueFixture, FailedAllocationsAreReportedAndSkipGrowth) {
  struct {
    std::vector<int> refused;  // 0: the cursors, 1: the branch stack
    std::string messages;
  } const cases[] = {
      {{0}, "Sorry! Not enough memory."},
      {{1}, "Sorry! Not enough memory."},
      {{0, 1}, "Sorry! Not enough memory.Sorry! Not enough memory."},
  };
  for (const auto& c : cases) {
    arbolith_test::FailingMemory memory(c.refused);
    EXPECT_EQ(Run("dd\n3\nq\n", memory), kPrompts + c.messages + kExit);
    EXPECT_EQ(Scene(), SceneOf(""));  // still a complete, empty union
    EXPECT_EQ(status, 1);             // but not the plant asked for
  }
}

TEST_F(DialogueFixture, ABranchStackThatCannotGrowStopsTheGrowthAndFailsTheRun) {
  // Turn 2 is the stack's first growth, at the second "[": past it the
  // plant would no longer be its own, so it ends at the last whole record.
  arbolith_test::FailingMemory memory({2});
  EXPECT_EQ(Run("d[[d]]d\n1\nq\n", memory), kPrompts + "d[" + kExit);
  EXPECT_EQ(Scene(), SceneOf(arbolith_test::kTrunk));
  EXPECT_EQ(status, 1);
}

}  // namespace
