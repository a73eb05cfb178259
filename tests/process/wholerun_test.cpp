// Whole runs: everything typed, then the end of input; the whole console and
// the whole scene file compared byte for byte. Each case runs three ways:
// in process on memory, in process on a real file, and as the built program
// through pipes, so that a difference between the dialogue and the process
// around it shows as one way failing alone.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "driver/console.h"
#include "driver/dialogue.h"
#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kPrompts;
using arbolith_test::kTrunk;
using arbolith_test::Record;
using arbolith_test::SceneOf;
using arbolith_test::Times;

// Feeds a table of typed inputs to the dialogue and compares the console and the scene that come
// out. A row stores only what varies, and the fixture wraps it in the prompts, header and footer
// to form the expected texts. The three test bodies share those texts and differ in how input and
// output reach the program: strings, strings with a real scene file, or a child process. Status 0
// is expected throughout, even where the input ends early.
struct WholeRun {
  const char* name;
  std::string input;    // all of it, then the end of input
  std::string echo;     // between the depth prompt and the exit prompt
  std::string records;  // the scene file between its header and footer
};

// The rows can be traced by hand. In "growing down", "odd" at depth 2 grows a whole "odd" before
// echoing each outer d, so o + odd + d + odd + d gives "oodddoddd" and four records. Turns add up
// across levels: two o's make 90 + 30 + 30 = 150 degrees, hence y 5 and z -8.660254, and the third
// makes 180, straight along -z. An echo containing a NUL needs its length given, since the
// terminator met after "dL" or in an empty seed is echoed too.
const WholeRun kRuns[] = {
    {"one segment", "d\n1\nx\n", "d", kTrunk},
    {"segments chain", "dd\n1\nx\n", "dd",
     kTrunk + Record("0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000", "2.000000")},
    {"left", "ld\n1\nx\n", "ld",
     Record("0.000000,0.000000,0.000000", "-5.000000,8.660254,0.000000", "2.000000")},
    {"length halved and expanded twice", "L5d\n2\nq\n", "L5L5dd",
     Record("0.000000,0.000000,0.000000", "0.000000,2.500000,0.000000", "2.000000")},
    {"radius tie rounds away", "R5R5R5R5R5R5R5R5d\n1\nx\n", "R5R5R5R5R5R5R5R5d",
     Record("0.000000,0.000000,0.000000", "0.000000,10.000000,0.000000", "0.007813")},
    {"length tie rounds away", "L5L5L5L5L5L5L5L5d\n1\nx\n", "L5L5L5L5L5L5L5L5d",
     Record("0.000000,0.000000,0.000000", "0.000000,0.039063,0.000000", "2.000000")},
    {"negative tiny z keeps its sign", "rrrrrrd\n1\nx\n", "rrrrrrd",
     Record("0.000000,0.000000,0.000000", "0.000000,10.000000,-0.000000", "2.000000")},
    {"negative zero radius", "R-R0d\n1\nx\n", "R-R0d",
     Record("0.000000,0.000000,0.000000", "0.000000,10.000000,0.000000", "0.000000")},
    {"radius at a float midpoint", "RJREd\n1\nx\n", "RJREd",
     Record("0.000000,0.000000,0.000000", "0.000000,10.000000,0.000000", "10.919999")},
    {"xz angle at 64 bits", "X7X7XEd\n1\nx\n", "X7X7XEd",
     Record("0.000000,0.000000,0.000000", "-0.455372,9.989626,0.000000", "2.000000")},
    {"growing down", "odd\n2\nx\n", "oodddoddd",
     Record("0.000000,0.000000,0.000000", "0.000000,5.000000,-8.660254", "2.000000") +
         Record("0.000000,5.000000,-8.660254", "0.000000,10.000000,-17.320507", "2.000000") +
         Record("0.000000,10.000000,-17.320507", "0.000000,10.000000,-27.320507", "2.000000") +
         Record("0.000000,10.000000,-27.320507", "0.000000,10.000000,-37.320507", "2.000000")},
    {"no segments", "lrio[]\n3\nx\n", "lrio[]", ""},
    {"unknown command", "dQd\n1\nx\n", "dError!!!\nQd",
     kTrunk + Record("0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000", "2.000000")},
    {"modifier at the end", "dL\n1\nx\n", std::string("dL\0", 3), kTrunk},
    {"octal depth with a digit left over", "d\n08\n", "d", kTrunk},
    // "~" scales by 7.8: 45 times passes the float range.
    {"infinite length", Times(45, "L~") + "d\n1\nx\n", Times(45, "L~") + "d",
     Record("0.000000,0.000000,0.000000", "1.#INF00,1.#INF00,1.#INF00", "2.000000")},
    {"infinity times zero", Times(45, "L~") + "L0d\n1\nx\n", Times(45, "L~") + "L0d",
     Record("0.000000,0.000000,0.000000", "-1.#IND00,-1.#IND00,-1.#IND00", "2.000000")},
    {"a second word is the depth answer", "ab cd\n", "Error!!!\naError!!!\nb", ""},
    {"input ends at the seed read", "", std::string("Error!!!\n\0", 10), ""},
    // Depth 0: every "d" draws once.
    {"input ends at the depth read", "dd", "dd",
     kTrunk + Record("0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000", "2.000000")},
    {"input ends at the exit read", "dd\n2", "dddddd",
     kTrunk + Record("0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000", "2.000000") +
         Record("0.000000,20.000000,0.000000", "0.000000,30.000000,0.000000", "2.000000") +
         Record("0.000000,30.000000,0.000000", "0.000000,40.000000,0.000000", "2.000000")},
    {"input ends after the depth's line", "dd\n2\n", "dddddd",
     kTrunk + Record("0.000000,10.000000,0.000000", "0.000000,20.000000,0.000000", "2.000000") +
         Record("0.000000,20.000000,0.000000", "0.000000,30.000000,0.000000", "2.000000") +
         Record("0.000000,30.000000,0.000000", "0.000000,40.000000,0.000000", "2.000000")},
    {"the largest depth draws once", "d\n32767\n", std::string(32767, 'd'), kTrunk},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WholeRun; without it a failure would show the struct as raw bytes.
void PrintTo(const WholeRun& run, std::ostream* os) { *os << run.name; }

class WholeRuns : public ::testing::TestWithParam<WholeRun> {
 protected:
  // Both prompts are expected even when the input ends at the seed read.
  std::string console() const { return kPrompts + GetParam().echo + kExit; }
  std::string scene() const { return SceneOf(GetParam().records); }
};

TEST_P(WholeRuns, InProcessOnMemory) {
  arbolith_test::StringSource in(GetParam().input);
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk;
  int status;
  {
    // The block destroys the console before the screen is compared. Nothing here calls Flush, so
    // the comparison counts on buffered text having gone out by then.
    arbolith::Console console(&in, &screen);
    status = arbolith::Arbolith(console, &disk);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screen.text, console());
  EXPECT_EQ(disk.text, scene());
}

TEST_P(WholeRuns, InProcessOnAFile) {
  arbolith_test::TempFolder folder;
  arbolith_test::StringSource in(GetParam().input);
  arbolith_test::StringSink screen;
  int status;
  {
    arbolith::Console console(&in, &screen);
    // The temporary path string lives until the end of this statement, so the pointer stays valid
    // for the whole call.
    status = arbolith::Arbolith(console, folder.file("Plant.inc").c_str());
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screen.text, console());
  EXPECT_EQ(arbolith_test::ReadFile(folder.file("Plant.inc")), scene());
}

TEST_P(WholeRuns, AsAProcess) {
  arbolith_test::TempFolder folder;
  // The child starts inside the folder, so its Plant.inc must land in its working directory. A run
  // still going after 20 seconds is killed, which shows as timed_out with status 128 + 9 = 137.
  const arbolith_test::Outcome o = arbolith_test::RunWith(folder.path(), GetParam().input);
  EXPECT_FALSE(o.timed_out);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, console());
  EXPECT_EQ(arbolith_test::ReadFile(folder.file("Plant.inc")), scene());
}

// GoogleTest accepts only letters, digits and underscores here and refuses duplicates, so "one
// segment" becomes "one_segment" and two row names must not differ in punctuation alone.
std::string CaseName(const ::testing::TestParamInfo<WholeRun>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    // isalnum is undefined for most negative values, which a plain char can hold, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, WholeRuns, ::testing::ValuesIn(kRuns), CaseName);

}  // namespace
