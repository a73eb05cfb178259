// Tight limits on memory and stack, swept finely: wherever the program's
// own allocations start to fail, it ends in words, never by a signal and
// never with a plant other than its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kPrompts;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;


// 576 saves open at once: the branch stack grows from the depth's 12 states
// to 768, one refusable step after another, and a save it misses would
// bend every segment after it.
const std::string kDeepNesting = arbolith_test::Times(48, "[l") + "d]d\n12\nq\n";

struct LimitedRun {
  long long kib;  // the limit
  Outcome outcome;
  bool has_file;
  std::string scene;
};

// Runs the input under each limit (KiB) that `limits` gives, six at a time.
std::vector<LimitedRun> Sweep(const std::string& input, const std::vector<long long>& limits,
                              long long Options::*limit) {
  std::vector<LimitedRun> runs(limits.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < limits.size();) {
        TempFolder folder;
        Options options;
        options.*limit = limits[i] * 1024;
        options.capture_errors = true;
        runs[i].kib = limits[i];
        runs[i].outcome = RunWith(folder.Path(), input, 20000, options);
        runs[i].has_file = access(folder.File("Plant.inc").c_str(), F_OK) == 0;
        runs[i].scene = ReadFile(folder.File("Plant.inc"));
      }
    });
  }
  for (std::thread& t : workers) t.join();
  return runs;
}

TEST(Limits, MemoryRunningShortIsToldAndNeverAWrongPlant) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  TempFolder folder;
  const Outcome normal = RunWith(folder.Path(), kDeepNesting);
  ASSERT_EQ(normal.status, 0);
  const std::string whole = ReadFile(folder.File("Plant.inc"));
  const std::string records = whole.substr(0, whole.size() - 1);  // without the brace
  ASSERT_EQ(arbolith_test::CountRecords(whole), 4096u);

  // Every 8 KiB from below what the loader needs up to 512 KiB past the
  // first limit under which the plant grows whole, in rounds of 128.
  int exact = 0;
  int told = 0;
  long long first_exact = -1;
  for (long long from = 2048; from < 65536; from += 128 * 8) {
    std::vector<long long> limits;
    for (long long kib = from; kib < from + 128 * 8; kib += 8) limits.push_back(kib);
    for (const LimitedRun& r : Sweep(kDeepNesting, limits, &Options::address_space_limit)) {
      const Outcome& o = r.outcome;
      SCOPED_TRACE(std::to_string(r.kib) + " KiB: " + o.errors);
      ASSERT_EQ(o.signal, 0);
      ASSERT_FALSE(o.timed_out);
      if (o.status == 127) continue;  // the loader could not map the program
      if (o.status == 0 && r.scene == whole) {
        EXPECT_EQ(o.console, normal.console);
        if (first_exact < 0) first_exact = r.kib;
        ++exact;
        continue;
      }
      // The dialogue's own refusal, before growth. Its cursors and the
      // depth's states are small, so a sweep may never land here: each
      // occurrence is checked, their number is not.
      if (o.status == 0) {
        const std::string once = "Sorry! Not enough memory.";
        EXPECT_TRUE(o.console == kPrompts + once + kExit ||
                    o.console == kPrompts + once + once + kExit)
            << o.console;
        EXPECT_EQ(r.scene, arbolith_test::SceneOf(""));
        continue;
      }
      // Short of memory: told, and the file, when it was reached at all,
      // is the plant's own records up to where growth stopped, closed.
      ASSERT_EQ(o.status, 1);
      EXPECT_EQ(o.errors, "arbolith: not enough memory\n");
      ++told;
      if (!r.has_file) {
        EXPECT_EQ(o.console, "");  // before the dialogue
        continue;
      }
      ASSERT_FALSE(r.scene.empty());
      ASSERT_EQ(r.scene.back(), '}');
      EXPECT_EQ(records.compare(0, r.scene.size() - 1, r.scene, 0, r.scene.size() - 1), 0)
          << "not a prefix of the plant: " << r.scene.size() << " bytes";
      EXPECT_EQ(arbolith_test::SceneFault(r.scene), "");
      EXPECT_EQ(o.console.compare(0, kPrompts.size(), kPrompts), 0);
      EXPECT_EQ(o.console.substr(o.console.size() - kExit.size()), kExit);
    }
    if (first_exact >= 0 && from + 128 * 8 > first_exact + 512) break;
  }
  EXPECT_GT(exact, 0);
  EXPECT_GT(told, 0);  // the sweep crossed the range where allocations fail
}

TEST(Limits, ATightStackNeverEndsInASignal) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  const std::string input = "d[ld]d\n3\nq\n";
  TempFolder folder;
  const Outcome normal = RunWith(folder.Path(), input);
  ASSERT_EQ(normal.status, 0);
  const std::string whole = ReadFile(folder.File("Plant.inc"));
  // Where the stack starts within its limit varies from run to run by a
  // few KiB: the tightest limit, where the run's own large parts once did
  // not fit, is tried several times.
  std::vector<long long> limits(8, 24);
  for (long long kib = 32; kib <= 1024; kib += 8) limits.push_back(kib);
  for (const LimitedRun& r : Sweep(input, limits, &Options::stack_limit)) {
    SCOPED_TRACE(std::to_string(r.kib) + " KiB: " + r.outcome.errors);
    EXPECT_EQ(r.outcome.signal, 0);
    EXPECT_EQ(r.outcome.status, 0);
    EXPECT_EQ(r.outcome.console, normal.console);
    EXPECT_EQ(r.scene, whole);
  }
}

}  // namespace
