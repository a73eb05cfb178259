// The built program given arguments: it answers or refuses them before it
// opens anything, so that the Plant.inc of an earlier run stays as it was,
// and without arguments, or with only "--", it is the dialogue as ever.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kDepthPrompt;
using arbolith_test::kExit;
using arbolith_test::kSeedPrompt;
using arbolith_test::kTrunk;
using arbolith_test::kUsageLine;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::SceneOf;
using arbolith_test::TempFolder;
using arbolith_test::WithArguments;

TEST(ProgramArguments, AreAnsweredWithoutTouchingAnExistingPlant) {
  struct {
    std::vector<std::string> arguments;
    int status;
    const char* out_starts;  // standard output begins so
    std::string err;         // the whole of standard error
  } const cases[] = {
      {{"--help"}, 0, kUsageLine, ""},
      {{"-h"}, 0, kUsageLine, ""},
      {{"--version"}, 0, "arbolith ", ""},
      {{"--bogus"}, 2, "", std::string("arbolith: unknown argument '--bogus'\n") + kUsageLine},
      {{"d[ld]d"}, 2, "", std::string("arbolith: unknown argument 'd[ld]d'\n") + kUsageLine},
      {{"--", "--help"}, 2, "", std::string("arbolith: unknown argument '--help'\n") + kUsageLine},
      // Strict where a script could be misread: a depth of digits alone,
      // 0 to 32767, a seed the prompt reads whole, each option once, and
      // --help and --version alone.
      {{"-s", "d", "-d", "abc"}, 2, "",
       std::string("arbolith: the depth 'abc' is not digits alone: give a whole number from 0 to 32767\n") +
           kUsageLine},
      {{"-s", "d", "-d", "5x"}, 2, "",
       std::string("arbolith: the depth '5x' is not digits alone: give a whole number from 0 to 32767\n") +
           kUsageLine},
      {{"-s", "d", "-d", "32768"}, 2, "",
       std::string("arbolith: the depth '32768' is past 32767: give a whole number from 0 to 32767\n") +
           kUsageLine},
      {{"-s", "d", "-d", "5", "-d", "6"}, 2, "",
       std::string("arbolith: -d, --depth is given twice: give it once\n") + kUsageLine},
      {{"-d", "1", "-s", "a", "-s", "b"}, 2, "",
       std::string("arbolith: -s, --seed is given twice: give it once\n") + kUsageLine},
      {{"-s", "d", "-d", "1", "-q", "-q"}, 2, "",
       std::string("arbolith: -q, --quiet is given twice: give it once\n") + kUsageLine},
      {{"-d", "1", "-s", "d d"}, 2, "",
       std::string("arbolith: the seed holds a blank at character 2, where the prompt would end it: "
                   "give one word of up to 100 characters\n") +
           kUsageLine},
      {{"-d", "1", "-s", std::string(150, 'd')}, 2, "",
       std::string("arbolith: the seed has 150 characters: the prompt takes 100 at most\n") + kUsageLine},
      {{"-h", "-x"}, 2, "", std::string("arbolith: unknown argument '-x'\n") + kUsageLine},
      {{"-V", "-q"}, 2, "",
       std::string("arbolith: --version goes alone: give it without other arguments\n") + kUsageLine},
      {{"-s", "d", "-d", "1", "-o", "p.inc", "--help"}, 2, "",
       std::string("arbolith: --help goes alone: give it without other arguments\n") + kUsageLine},
  };
  const std::string old_plant = "// an earlier plant\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << old_plant;
    chmod(folder.File("Plant.inc").c_str(), 0644);
    struct stat before {};
    ASSERT_EQ(stat(folder.File("Plant.inc").c_str(), &before), 0);
    // Answers a dialogue would take: a program that ran one would replace
    // the file.
    const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 20000, WithArguments(c.arguments));
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.console.compare(0, std::string(c.out_starts).size(), c.out_starts), 0) << o.console;
    if (c.status != 0) {
      EXPECT_EQ(o.console, "");
    }
    EXPECT_EQ(o.errors, c.err);
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), old_plant);
    struct stat after {};
    ASSERT_EQ(stat(folder.File("Plant.inc").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // Nor is any other file made.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1u);
  }
}

// The answer is text for standard output: with none to take it, the
// status says it reached nobody, and a refused write is told; one that
// waits for room is ended by a stop as the dialogue is, by the signal
// itself.
TEST(ProgramArguments, AnAnswerNobodyGotFailsAndAStopWhileItWaitsEndsByTheSignal) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    TempFolder folder;
    Options closed = WithArguments({request});
    closed.out = arbolith_test::Stdout::kClosedDescriptor;
    const Outcome o = RunWith(folder.Path(), "", 20000, closed);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "");
    // One that refuses the write says why, as -o - does: a status of 1 is
    // never left unexplained.
    Options full_disk = WithArguments({request});
    full_disk.out = arbolith_test::Stdout::kFile;
    full_disk.out_file = "/dev/full";
    const Outcome refused = RunWith(folder.Path(), "", 20000, full_disk);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.console, "");
    EXPECT_EQ(refused.errors, "arbolith: standard output: No space left on device\n");

    const std::string fifo = folder.File("console");
    const arbolith_test::FullFifo held(fifo);
    ASSERT_TRUE(held.Ready());
    Options full = WithArguments({request});
    full.out = arbolith_test::Stdout::kFile;
    full.out_file = fifo;
    arbolith_test::Program p(folder.Path(), full);
    usleep(300000);  // it waits for room
    EXPECT_TRUE(p.Running());
    p.SendSignal(SIGINT);
    const Outcome stopped = p.Finish(10000);
    EXPECT_FALSE(stopped.timed_out);
    EXPECT_EQ(stopped.signal, SIGINT);
  }
}

// "09" at the prompt is an octal 0 with a digit left over; on the
// command line it is 9, the depth of the table's row "one shrink a level",
// whose echo and file are written down.
TEST(ProgramArguments, ADepthIsReadInDecimalWhateverItsLeadingZeros) {
  const std::string runs = std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs/";
  const std::string dialogue = ReadFile(runs + "one_shrink_a_level.console");
  ASSERT_EQ(dialogue.compare(0, kSeedPrompt.size() + kDepthPrompt.size(), kSeedPrompt + kDepthPrompt), 0);
  ASSERT_EQ(dialogue.compare(dialogue.size() - kExit.size(), kExit.size(), kExit), 0);
  const std::string echo = dialogue.substr(kSeedPrompt.size() + kDepthPrompt.size(),
                                           dialogue.size() - kSeedPrompt.size() - kDepthPrompt.size() -
                                               kExit.size());
  for (const char* depth : {"09", "0009"}) {
    SCOPED_TRACE(depth);
    TempFolder folder;
    const Outcome o =
        RunWith(folder.Path(), "", 20000, WithArguments({"-s", "L1d[ld]", "-d", depth, "-o", "p.inc"}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.console, echo + "\n");
    EXPECT_EQ(ReadFile(folder.File("p.inc")), ReadFile(runs + "one_shrink_a_level.inc"));
  }
}

TEST(ProgramArguments, NoneOrOnlyTheEndOfOptionsIsTheDialogue) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--"}}) {
    SCOPED_TRACE(arguments.size());
    TempFolder folder;
    std::ofstream(folder.File("Plant.inc"), std::ios::binary) << "// an earlier plant\r\n";
    const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 20000, WithArguments(arguments));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + "d" + kExit);
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), SceneOf(kTrunk));
  }
}

}  // namespace
