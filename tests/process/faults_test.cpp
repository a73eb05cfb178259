// Whatever is typed, the real program ends with the exit prompt and leaves
// a complete scene file; each case states the console and the file it ends
// with. The file faults (a directory in the file's place, a full disk, a
// closed console) are in e2e_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kHeader;
using arbolith_test::kPrompts;
using arbolith_test::kTrunk;
using arbolith_test::SceneOf;
using arbolith_test::Times;

using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

struct Fault {
  const char* name;
  std::string input;  // all of it, then the end of input
  std::string echo;   // what stands between the depth prompt and the exit prompt
  std::size_t records;
  std::string scene;  // the whole file when not empty
};

const Fault kFaults[] = {
    {"input ends at the seed read", "", std::string("Error!!!\n\0", 10), 0, SceneOf("")},
    {"input ends at the depth read", "dd", "dd", 2, ""},
    {"input ends at the exit read", "dd\n2", "dddddd", 4, ""},
    {"bytes above 127 and control characters",
     "\x80"
     "d\x01\x7f\x1b[31mL\xff\n1\nq\n",
     "Error!!!\n\x80"
     "dError!!!\n\x01"
     "Error!!!\n\x7f"
     "Error!!!\n\x1b[Error!!!\n3Error!!!\n1Error!!!\nmL\xff",
     1, SceneOf(kTrunk)},
    {"a word of a million characters", std::string(1000000, 'd') + "\n1\nq\n",
     std::string(100, 'd'), 100, ""},
    {"a depth of 30 digits", "d\n123456789012345678901234567890\n", std::string(32767, 'd'), 1,
     SceneOf(kTrunk)},
    {"a lone minus", "dd\n-\n", "dd", 2, ""},
    {"a lone plus", "dd\n+\n", "dd", 2, ""},
    {"a bare 0x", "dd\n0x\n", "dd", 2, ""},
    {"0x8000 is clamped", "d\n0x8000\n", std::string(32767, 'd'), 1, SceneOf(kTrunk)},
    {"-32768 is clamped to -32767", "dd\n-32768\n", "dd", 2, ""},
    {"closing brackets first", "]]d[[d\n2\nq\n", "]]]]d[[dd[[]]d[[dd", 4, ""},
    {"opening brackets never closed", "[[[d\n3\nq\n", "[[[[[[[[[ddd", 1, SceneOf(kTrunk)},
    {"99 open brackets at depth 5", Times(99, "[") + "d\n5\nq\n",
     Times(5, Times(99, "[")) + "ddddd", 1, SceneOf(kTrunk)},
    {"49 nested pairs at depth 5", Times(49, "[") + "d" + Times(49, "]") + "\n5\nq\n",
     Times(5, Times(49, "[")) + Times(5, "d" + Times(49, "]")), 1, SceneOf(kTrunk)},
};

TEST(Faults, EachEndsWithTheExitPromptAndACompleteFile) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    TempFolder folder;
    const Outcome o = RunWith(folder.path(), f.input, 60000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, kPrompts + f.echo + kExit);
    const std::string scene = ReadFile(folder.file("Plant.inc"));
    EXPECT_EQ(scene.substr(0, kHeader.size()), kHeader);
    ASSERT_FALSE(scene.empty());
    EXPECT_EQ(scene.back(), '}');
    EXPECT_EQ(arbolith_test::CountRecords(scene), f.records);
    if (!f.scene.empty()) {
      EXPECT_EQ(scene, f.scene);
    }
  }
}

}  // namespace
