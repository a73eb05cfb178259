// Tight limits on memory and stack, swept finely: wherever the program's
// own allocations start to fail, it ends in words, never by a signal and
// never with a plant other than its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Runs the input, with the arguments, under each limit (KiB) that `limits`
// gives, six at a time.
std::vector<LimitedRun> Sweep(const std::string& input, const std::vector<long long>& limits,
                              long long Options::*limit,
                              const std::vector<std::string>& arguments = {}) {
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
        options.arguments = arguments;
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

// A depth whose branch stack is refused at the start: the console says
// "Sorry! Not enough memory.", nothing grows, and the status says the plant
// asked for is not there.
TEST(Limits, TheDialoguesOwnRefusalFailsTheRun) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  std::vector<long long> limits;
  for (long long kib = 5632; kib <= 7168; kib += 32) limits.push_back(kib);
  int refused = 0;
  for (const LimitedRun& r : Sweep("[d\n32767\nq\n", limits, &Options::address_space_limit)) {
    const Outcome& o = r.outcome;
    SCOPED_TRACE(std::to_string(r.kib) + " KiB: " + o.errors);
    if (o.console.find("Sorry! Not enough memory.") == std::string::npos) continue;
    ++refused;
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(r.scene, arbolith_test::SceneOf(""));
  }
  // The stack of 32,767 states is the largest allocation of the run, so
  // some limits in this range refuse it alone.
  EXPECT_GT(refused, 0);
}

// The least limit of a sweep's grid (every `step` KiB from 2048) under
// which the program is loaded at all, found by halving the grid. Under a
// lower one the loader gives up before the program's first instruction
// (status 127): such a run tries nothing of the program, and walking the
// megabytes of them cost as much as the sweep's every other run.
long long LoaderNeeds(const std::string& input, long long step) {
  auto loads = [&](long long at) {
    TempFolder folder;
    Options options;
    options.address_space_limit = (2048 + at * step) * 1024;
    options.capture_errors = true;
    return RunWith(folder.Path(), input, 20000, options).status != 127;
  };
  long long low = 0, high = (65536 - 2048) / step;
  if (loads(low) || !loads(high)) return loads(low) ? 2048 : 2048 + high * step;
  while (high - low > 1) {  // low does not load, high does
    const long long middle = low + (high - low) / 2;
    (loads(middle) ? high : low) = middle;
  }
  return 2048 + high * step;
}

// Every `step` KiB from below what the loader needs up to 512 KiB past the
// first limit under which the plant of input grows whole, in rounds of 128.
// The walk starts 512 KiB below the loader's need, for the few pages by
// which that need varies from run to run.
void SweepAddressSpace(const std::string& input, std::size_t records, long long step) {
  TempFolder folder;
  const Outcome normal = RunWith(folder.Path(), input);
  ASSERT_EQ(normal.status, 0);
  const std::string whole = ReadFile(folder.File("Plant.inc"));
  ASSERT_EQ(arbolith_test::CountRecords(whole), records);
  const std::string without_brace = whole.substr(0, whole.size() - 1);

  int exact = 0;
  int told = 0;
  long long first_exact = -1;
  const long long loaded = LoaderNeeds(input, step);
  for (long long from = 2048; from < 65536; from += 128 * step) {
    std::vector<long long> limits;
    for (long long kib = from; kib < from + 128 * step; kib += step) {
      if (kib >= loaded - 512) limits.push_back(kib);
    }
    for (const LimitedRun& r : Sweep(input, limits, &Options::address_space_limit)) {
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
      // The dialogue's own refusal, before growth, fails the run without a
      // line on standard error: the console has said it. Its cursors and
      // the depth's states are small, so a sweep may never land here: each
      // occurrence is checked, their number is not.
      const std::string once = "Sorry! Not enough memory.";
      if (o.console.find(once) != std::string::npos) {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.errors, "");
        EXPECT_TRUE(o.console == kPrompts + once + kExit ||
                    o.console == kPrompts + once + once + kExit)
            << o.console;
        EXPECT_EQ(r.scene, arbolith_test::SceneOf(""));
        continue;
      }
      ASSERT_NE(o.status, 0) << o.console;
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
      EXPECT_EQ(without_brace.compare(0, r.scene.size() - 1, r.scene, 0, r.scene.size() - 1), 0)
          << "not a prefix of the plant: " << r.scene.size() << " bytes";
      EXPECT_EQ(arbolith_test::SceneFault(r.scene), "");
      EXPECT_EQ(o.console.compare(0, kPrompts.size(), kPrompts), 0);
      EXPECT_EQ(o.console.substr(o.console.size() - kExit.size()), kExit);
    }
    if (first_exact >= 0 && from + 128 * step > first_exact + 512) break;
  }
  EXPECT_GT(exact, 0);
  EXPECT_GT(told, 0);  // the sweep crossed the range where allocations fail
}

TEST(Limits, MemoryRunningShortIsToldAndNeverAWrongPlant) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  SweepAddressSpace(kDeepNesting, 4096, 8);
}

// A plant that starts every thread the machine allows (the writer, the
// record crew, the walk ahead): each buffer, thread stack and arena
// refused in turn leaves its work to the thread before it, with the
// same bytes, or the run ends in words as above.
TEST(Limits, EveryRefusedThreadFallsBackToTheSameBytes) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  SweepAddressSpace("ldldldld\n8\nq\n", 65536, 32);
}

// A command line answered without a growth (a refusal, --help) under a
// limit swept finely from below what the loader needs: where the heap has
// no room even for the answer's text, and so none for an exception, the
// program says so in words as a run does, never by the C++ runtime's abort.
TEST(Limits, ACommandLineAnsweredShortOfMemoryEndsInWords) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  const std::string usage = arbolith_test::kUsageLine;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string console;  // its start
    std::string errors;
  } const cases[] = {
      {{"-s", "d d", "-d", "1"}, 2, "",
       "arbolith: the seed holds a blank at character 2, where the prompt would end it: give one "
       "word of up to 100 characters\n" + usage},
      {{"-h", "-x"}, 2, "", "arbolith: unknown argument '-x'\n" + usage},
      {{"--help"}, 0, usage, ""},
  };
  const long long loaded = LoaderNeeds("d\n1\nq\n", 8);
  std::vector<long long> limits;
  for (long long kib = loaded - 512; kib < loaded + 1024; kib += 8) limits.push_back(kib);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    int answered = 0;
    for (const LimitedRun& r : Sweep("", limits, &Options::address_space_limit, c.arguments)) {
      const Outcome& o = r.outcome;
      SCOPED_TRACE(std::to_string(r.kib) + " KiB: " + o.errors);
      ASSERT_EQ(o.signal, 0);
      ASSERT_FALSE(o.timed_out);
      if (o.status == 127) continue;  // the loader could not map the program
      if (o.status == 1) {
        EXPECT_EQ(o.errors, "arbolith: not enough memory\n");
        EXPECT_EQ(o.console, "");
        continue;
      }
      ++answered;
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.console.substr(0, c.console.size()), c.console);
      EXPECT_EQ(o.errors, c.errors);
      EXPECT_FALSE(r.has_file);
    }
    EXPECT_GT(answered, 0);  // the sweep reaches limits with room for the answer
  }
}

// A limit on the user's processes (`ulimit -u`) refuses the threads one
// after another, wherever each is asked for: every stage whose thread is
// refused runs on the thread before it, with the same bytes and status.
TEST(Limits, AProcessLimitRefusesThreadsAndTheBytesStayTheSame) {
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  const std::string input = "ldldldld\n8\nq\n";  // every thread the machine allows
  TempFolder reference;
  const Outcome normal = RunWith(reference.Path(), input);
  ASSERT_EQ(normal.status, 0);
  const std::string whole = ReadFile(reference.File("Plant.inc"));
  ASSERT_EQ(arbolith_test::CountRecords(whole), 65536u);
  TempFolder bin;
  std::string why;
  const std::string program = arbolith_test::ProgramForLimitedRuns(bin, &why);
  ASSERT_NE(program, "") << why;
  for (long long limit = 1; limit <= 6; ++limit) {
    SCOPED_TRACE(std::to_string(limit) + " processes");
    TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    Options options;
    options.program = program.c_str();
    options.process_limit = limit;
    options.capture_errors = true;
    const Outcome o = RunWith(folder.Path(), input, 60000, options);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.console, normal.console);
    EXPECT_TRUE(ReadFile(folder.File("Plant.inc")) == whole);
  }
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
