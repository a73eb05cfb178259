/*
 * Runs complete dialogue sessions in process on scripted console input and compares the echoed
 * text, the exit status and the bytes of the scene written. Run fills status and rewrites the file
 * at path, and Scene then reads that file back, so Scene and status describe the latest Run only.
 * The folder made in SetUp is new for each test, so no scene carries over from one test to the
 * next.
 */
#include "driver/dialogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/expected.h"
#include "tests/helpers.h"

namespace {

using arbolith_test::kHeader;
using arbolith_test::kPrompts;

struct DialogueFixture : ::testing::Test {
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/arbolith-dialogue-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    path = folder + "/Plant.inc";
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder.c_str());
  }
  std::string Scene() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the whole program in process; returns the console text.
  std::string Run(const std::string& input, arbolith::Memory& memory = arbolith::HeapMemory()) {
    arbolith_test::Bench bench(input);
    status = arbolith::Arbolith(bench.console, path.c_str(), memory);
    return bench.shown();
  }
  std::string folder;
  std::string path;
  // Starts at a value no test expects, so a check made without a Run before it fails.
  int status = -1;
};

TEST_F(DialogueFixture, AWholeSession) {
  EXPECT_EQ(Run("L5d\n2\nq\n"), kPrompts + "L5L5dd\nexit: ");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Scene(), kHeader +
                         "   cylinder { <0.000000,0.000000,0.000000>,"
                         "<0.000000,2.500000,0.000000>, 2.000000}\r\n}");  // halved twice
}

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
    EXPECT_EQ(Run("dd\n3\nq\n", memory), kPrompts + c.messages + "\nexit: ");
    EXPECT_EQ(Scene(), kHeader + "}");  // still a complete, empty union
    EXPECT_EQ(status, 0);
  }
}

TEST_F(DialogueFixture, ASecondWordIsTheDepthAnswer) {
  EXPECT_EQ(Run("ab cd\n"), kPrompts + "Error!!!\naError!!!\nb\nexit: ");
  EXPECT_EQ(Scene(), kHeader + "}");
}

TEST_F(DialogueFixture, TheEndOfInputAtEachRead) {
  // The empty seed echoes its terminator, so the text holds a NUL. The explicit length, 9 + 1 + 1
  // + 6 = 17, keeps what follows it.
  EXPECT_EQ(Run(""), kPrompts + std::string("Error!!!\n\0\nexit: ", 17));
  EXPECT_EQ(Scene(), kHeader + "}");
  EXPECT_EQ(Run("dd"), kPrompts + "dd\nexit: ");  // depth 0: every "d" draws once
  // At depth 2 each "d" of the seed first grows "dd" and is then echoed itself: 2 * (2 + 1) = 6
  // letters.
  EXPECT_EQ(Run("dd\n2"), kPrompts + "dddddd\nexit: ");
  EXPECT_EQ(Run("dd\n2\n"), kPrompts + "dddddd\nexit: ");
  EXPECT_EQ(status, 0);
}

}  // namespace
