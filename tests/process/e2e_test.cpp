// The built program, driven through pipes in a fresh folder: what only a
// process shows (the file on disk while the dialogue waits, a console that
// goes away, peak memory). The golden dialogues, with the input left open,
// a file that cannot be opened or written and a console closed from the
// start, run this way in wholerun_test.cpp.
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
  EXPECT_EQ(st.st_size, 0);  // three records, less than a block: none is written yet
  p.type("q\n");
  const Outcome o = p.finish(10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + "d[ld]d" + kExit);
  const std::string scene = ReadFile(folder.file("Plant.inc"));
  EXPECT_EQ(scene.substr(scene.size() - 4), "}\r\n}");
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
  TempFolder folder;
  const Outcome small = RunWith(folder.path(), "d\n1\nq\n");
  const Outcome large = RunWith(folder.path(), "d[ld][rd]d\n10\nq\n", 120000);
  ASSERT_EQ(large.status, 0);
  const std::string scene = ReadFile(folder.file("Plant.inc"));
  std::size_t lines = 0;
  for (char c : scene) lines += c == '\n';
  EXPECT_EQ(lines, 6u + 1048576u);
  EXPECT_EQ(scene.back(), '}');
  EXPECT_LE(large.peak_kib, small.peak_kib + 1024) << small.peak_kib << " KiB for one segment";
}

}  // namespace
