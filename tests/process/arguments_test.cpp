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
// status says it reached nobody; and one that waits for room is ended by a
// stop as the dialogue is, by the signal itself.
TEST(ProgramArguments, AnAnswerNobodyGotFailsAndAStopWhileItWaitsEndsByTheSignal) {
  for (const char* request : {"--help", "--version"}) {
    SCOPED_TRACE(request);
    TempFolder folder;
    Options closed = WithArguments({request});
    closed.out = arbolith_test::Stdout::kClosedDescriptor;
    const Outcome o = RunWith(folder.Path(), "", 20000, closed);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.errors, "");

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
