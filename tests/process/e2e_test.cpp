// The built program, driven through pipes in a fresh folder: what only a
// process shows (the file on disk while the dialogue waits, input left open,
// a file that cannot be written, a console that has gone, peak memory). The
// whole-run table, which also runs this way, is in process/wholerun_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support.h"

namespace {

using arbolith_test::kDepthPrompt;
using arbolith_test::kExit;
using arbolith_test::kHeader;
using arbolith_test::kSeedPrompt;
using arbolith_test::SceneOf;

using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

TEST(Program, AnOldFileIsReplacedCompletely) {
  TempFolder folder;
  {
    std::ofstream old(folder.file("Plant.inc"), std::ios::binary);
    old << std::string(5000, '#');
  }
  const Outcome o = RunWith(folder.path(), "xyz\n1\nq\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ReadFile(folder.file("Plant.inc")), SceneOf(""));
}

TEST(Program, TheFileIsEmptyDuringTheDialogueAndEachPromptIsShownFirst) {
  TempFolder folder;
  Program p(folder.path());
  // Answer only once the prompt is on the screen: this hangs if it is not.
  ASSERT_TRUE(p.waitfor(kSeedPrompt, 10000));
  struct stat st {};
  ASSERT_EQ(stat(folder.file("Plant.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  p.type("d[ld]d\n");
  ASSERT_TRUE(p.waitfor(kDepthPrompt, 10000));
  p.type("1\n");
  ASSERT_TRUE(p.waitfor(kExit, 10000));
  ASSERT_EQ(stat(folder.file("Plant.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);  // three records stay in the 512-character buffer
  p.type("q\n");
  const Outcome o = p.finish(10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + "d[ld]d" + kExit);
  const std::string scene = ReadFile(folder.file("Plant.inc"));
  EXPECT_EQ(scene.substr(scene.size() - 4), "}\r\n}");
}

TEST(Program, ExitReadDoesNotWaitAfterAFailedOrLeftoverDepth) {
  struct {
    const char* input;
    const char* echo;
  } const cases[] = {
      {"d\nabc\n", "d"},  // no number: the input fails
      {"ab cd\n", "Error!!!\naError!!!\nb"},
      {"d\n08\n", "d"},  // the "8" answers the exit prompt
      {"d\n3 x\n", "ddd"},
      {"d\n99999\n", nullptr},  // clamped to 32767
      {"d\n-32768\n", "d"},     // clamped to -32767
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TempFolder folder;
    Program p(folder.path());
    p.type(c.input);  // the input stays open: the program must end by itself
    const Outcome o = p.finish(30000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 0);
    if (c.echo != nullptr) {
      EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + c.echo + kExit);
    }
    EXPECT_EQ(o.console.substr(o.console.size() - kExit.size()), kExit);
  }
}

TEST(Program, AFileThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.file("Plant.inc").c_str(), 0755), 0);
  const Outcome o = RunWith(folder.path(), "dd\n2\nq\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console,
            "ERROR: could not open file." + kSeedPrompt + kDepthPrompt + "dddddd" + kExit);
  struct stat st {};
  ASSERT_EQ(stat(folder.file("Plant.inc").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Program, AFullDiskIsSilentButFailsTheRun) {
  TempFolder folder;
  ASSERT_EQ(symlink("/dev/full", folder.file("Plant.inc").c_str()), 0);
  for (const char* input : {"d\n1\nq\n", "d[ld][rd]d\n4\nq\n"}) {
    SCOPED_TRACE(input);
    const Outcome o = RunWith(folder.path(), input);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console.find("ERROR"), std::string::npos);
    EXPECT_EQ(o.console.substr(o.console.size() - kExit.size()), kExit);
  }
}

TEST(Program, WithoutItsConsoleThePlantStillCompletes) {
  // When standard output goes away, the console text is dropped, the run
  // goes on to the end, the scene file is complete and the status is 0.
  for (auto how : {arbolith_test::Stdout::kClosedPipe, arbolith_test::Stdout::kClosedDescriptor}) {
    TempFolder folder;
    arbolith_test::Options options;
    options.out = how;
    Program p(folder.path(), options);
    p.type("d[ld][rd]d\n5\nq\n");
    p.endinput();
    const Outcome o = p.finish(30000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 0);
    const std::string scene = ReadFile(folder.file("Plant.inc"));
    ASSERT_GT(scene.size(), kHeader.size());
    EXPECT_EQ(scene.substr(0, kHeader.size()), kHeader);  // no console text in the file
    EXPECT_EQ(scene.back(), '}');
    EXPECT_EQ(arbolith_test::CountRecords(scene), 1024u);
  }
}

TEST(Program, PeakMemoryDoesNotGrowWithThePlant) {
  // Written on a thread of its own, the file has a few batches in hand;
  // written in place, one. Either way the peak is the same at depth 8 (6
  // MB, all its buffers used) as at depth 10 (100 MB), and far below 8 MiB.
  // Every run comes before the files are read: a child's peak starts from
  // what this process holds when it forks.
  struct Way {
    const char* name;
    bool one_processor;
    TempFolder folder;
    Outcome small;
    Outcome large;
  } ways[] = {{"alongside", false, {}, {}, {}}, {"in place", true, {}, {}, {}}};
  for (Way& way : ways) {
    arbolith_test::Options options;
    options.one_processor = way.one_processor;
    way.small = RunWith(way.folder.path(), "d[ld][rd]d\n8\nq\n", 20000, options);
    way.large = RunWith(way.folder.path(), "d[ld][rd]d\n10\nq\n", 120000, options);
  }
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_EQ(way.small.status, 0);
    ASSERT_EQ(way.large.status, 0);
    EXPECT_LE(way.large.peak_kib, way.small.peak_kib + 1024)
        << way.small.peak_kib << " KiB at depth 8";
    // AddressSanitizer's shadow and quarantine are memory of their own.
    if (!arbolith_test::kAddressSanitizer) {
      EXPECT_LE(way.large.peak_kib, 8 * 1024);
    }
    const std::string scene = ReadFile(way.folder.file("Plant.inc"));
    std::size_t lines = 0;
    for (char c : scene) lines += c == '\n';
    EXPECT_EQ(lines, 6u + 1048576u);
    EXPECT_EQ(scene.back(), '}');
  }
}

}  // namespace
