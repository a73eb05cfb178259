// The output file on its own, for the failures a run cannot bring about
// at will: a .glb's head is written again over bytes the file already
// took, and only a fault of the device refuses that; here a file-size
// limit stands in for it. And its complaint, told from whichever thread
// met the refusal.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system.h"
#include "tests/support.h"

namespace {

using arbolith::OutputFile;

// Runs f under a file-size limit of limit bytes, SIGXFSZ ignored, and
// gives both back as they were whatever f does.
template <typename F>
void UnderSizeLimit(rlim_t limit, F f) {
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit low = was;
  low.rlim_cur = limit;
  void (*const handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  f();
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, handler);
}

// A refused rewrite must fail the file: the .glb would otherwise keep the
// head it was given first, a placeholder, under a run that says it wrote
// it. The refusal is told once, with the system's reason, as a refused
// write is; the bytes before it stay.
TEST(OutputFile, ARefusedRewriteFailsAndIsToldOnce) {
  arbolith_test::TempFolder folder;
  const std::string path = folder.File("plant.glb");
  OutputFile file(path.c_str());
  ASSERT_TRUE(file.Opened());
  ASSERT_TRUE(file.Seekable());
  ASSERT_TRUE(file.Put("0123456789", 10));
  EXPECT_TRUE(file.Rewrite(2, "ab", 2));

  bool first = true;
  bool second = true;
  std::string told;
  UnderSizeLimit(4096, [&] {
    testing::internal::CaptureStderr();
    first = file.Rewrite(8192, "cd", 2);
    second = file.Rewrite(8192, "cd", 2);
    told = testing::internal::GetCapturedStderr();
  });
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(told, "arbolith: " + path + ": File too large\n");
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(arbolith_test::ReadFile(path), "01ab456789");
}

// Opening empties what the file held, and only that: a file that is
// empty already is not cut again, and one that held more, or less, holds
// this run's bytes alone.
TEST(OutputFile, OpeningLeavesOnlyThisRunsBytes) {
  arbolith_test::TempFolder folder;
  const std::string path = folder.File("Plant.inc");
  for (const std::string& before : {std::string(), std::string(100000, 'x'), std::string("pl")}) {
    SCOPED_TRACE(before.size());
    std::ofstream(path, std::ios::binary) << before;
    OutputFile file(path.c_str());
    ASSERT_TRUE(file.Opened());
    ASSERT_TRUE(file.Put("plant", 5));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(arbolith_test::ReadFile(path), "plant");
  }
  const std::string fresh = folder.File("fresh.inc");
  OutputFile file(fresh.c_str());
  ASSERT_TRUE(file.Opened());
  ASSERT_TRUE(file.Put("plant", 5));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(arbolith_test::ReadFile(fresh), "plant");
}

// A full disk refuses the scene file on its writer thread, an .obj on its
// crew's and a .glb on its own at about the same moment, while the main
// thread may be showing the progress line: each complaint must still
// reach standard error as a line of its own, never two spliced into one
// ("arbolith: arbolith: a.inc: ...c.glb: ..."), nor the progress inside
// one. Here each even thread complains, each odd one shows its text.
TEST(OutputFile, ComplaintsToldAtOnceFromThreadsAreWholeLines) {
  constexpr int kThreads = 6;
  constexpr int kEach = 300;
  std::vector<std::string> texts;
  for (int t = 0; t < kThreads; ++t) {
    texts.push_back("file" + std::to_string(t) + ".inc: " + std::string(60 + t, 'a' + t));
  }
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&texts, t] {
      const std::string shown = "arbolith: " + texts[t] + "\n";
      for (int i = 0; i < kEach; ++i) {
        if (t % 2 == 0) {
          arbolith::Complain(texts[t].c_str());
        } else {
          arbolith::ShowOnError(shown.c_str(), shown.size());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string told = testing::internal::GetCapturedStderr();

  const std::set<std::string> whole(texts.begin(), texts.end());
  std::istringstream lines(told);
  std::string line;
  int count = 0;
  int spliced = 0;
  while (std::getline(lines, line)) {
    ++count;
    if (line.compare(0, 10, "arbolith: ") != 0 || whole.count(line.substr(10)) == 0) ++spliced;
  }
  EXPECT_EQ(spliced, 0);
  EXPECT_EQ(count, kThreads * kEach);
}

}  // namespace
