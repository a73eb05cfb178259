// The page's face against the console's: the same answers, read from the
// two fields, give the same echo and the same scene file, byte for byte;
// and the page's own additions (the limit, the kept segments, the box).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "driver/grower/answers.h"
#include "driver/grower/growth_watch.h"
#include "driver/console/dialogue.h"
#include "model/text_stream.h"
#include "tests/support.h"
#include "web/growth_page.h"

namespace {

using arbolith::Answers;
using arbolith::PageGrowth;
using arbolith_test::kExit;
using arbolith_test::kPrompts;

Answers Read(const std::string& seed, const std::string& depth) {
  return arbolith::ReadAnswers(seed.data(), seed.size(), depth.data(), depth.size());
}

TEST(PageAnswers, EachFieldIsReadAsItsAnswerAtThePrompt) {
  const std::string long_seed(150, 'l');
  struct Case {
    std::string seed_text, depth_text;
    std::string seed;
    int depth;
  };
  const std::vector<Case> cases = {
      {"d[ld]d", "2", "d[ld]d", 2},
      {"d", "0x1f", "d", 31},
      {"d", "+7", "d", 7},
      {"d", "abc", "d", 0},
      {"d", "", "d", 0},
      {"d", "08", "d", 0},
      {"d", "0X1F", "d", 31},
      {"d", "99999", "d", 32767},
      {"d", "-99999", "d", -32767},
      {"d", " \t-3x", "d", -3},
      {"d", "12 34", "d", 12},
      {"  ab cd", "3", "ab", 3},
      {"ab\ncd", "3", "ab", 3},
      {long_seed, "1", long_seed.substr(0, 100), 1},
      // No word at all is the input ending at the seed prompt: the depth
      // read then fails as well.
      {"", "5", "", 0},
      {" \r\n\t", "5", "", 0},
  };
  for (const Case& c : cases) {
    const Answers r = Read(c.seed_text, c.depth_text);
    EXPECT_EQ(r.seed.Text(), c.seed) << '"' << c.seed_text << "\" \"" << c.depth_text << '"';
    EXPECT_EQ(r.depth, c.depth) << '"' << c.seed_text << "\" \"" << c.depth_text << '"';
  }
}

struct ConsoleRun {
  std::string echo;   // between the depth prompt and the exit prompt
  std::string scene;  // Plant.inc
};

// The console program's run in this process, on memory.
ConsoleRun AtTheConsole(const std::string& input) {
  arbolith_test::StringSource in(input);
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk;
  {
    arbolith::Console console(&in, &screen);
    arbolith::RunDialogue(console, &disk);
  }
  const std::string& all = screen.text;
  EXPECT_EQ(all.compare(0, kPrompts.size(), kPrompts), 0);
  EXPECT_EQ(all.compare(all.size() - kExit.size(), kExit.size(), kExit), 0);
  return {all.substr(kPrompts.size(), all.size() - kPrompts.size() - kExit.size()), disk.text};
}

PageGrowth OnThePage(const std::string& seed, const std::string& depth, std::string& scene,
                     std::size_t keep = 1 << 20, std::uint64_t limit = ~std::uint64_t{0}) {
  Answers request = Read(seed, depth);
  arbolith_test::StringSink file;
  PageGrowth out = arbolith::GrowForPage(request, file, keep, limit, nullptr);
  scene = file.text;
  return out;
}

// The scene file's records, one line each without its line end.
std::vector<std::string> Records(const std::string& scene) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = scene.find("   cylinder", at)) != std::string::npos) {
    const std::size_t end = scene.find("\r\n", at);
    lines.push_back(scene.substr(at, end - at + 2));
    at = end;
  }
  return lines;
}

// The overrides, each set to ask for threads, for a test's span.
class PlanOverridesSet {
 public:
  PlanOverridesSet() {
    for (const Variable& v : kSet) Put(v.name, v.value);
  }
  ~PlanOverridesSet() {
    for (const Variable& v : kSet) Put(v.name, nullptr);
  }

 private:
  struct Variable {
    const char* name;
    const char* value;
  };
  static constexpr Variable kSet[] = {{"ARBOLITH_PROCESSORS", "8"},
                                      {"ARBOLITH_FORMERS", "8"},
                                      {"ARBOLITH_AHEAD", "1"},
                                      {"ARBOLITH_BATCH_KIB", "4"},
                                      {"ARBOLITH_SPLIT", "1"}};
  // value null: unset.
  static void Put(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
#endif
  }
};

// The page grows on one thread, its batches the program's own, whatever
// the environment of the process it runs in says: the overrides are the
// console's alone.
TEST(PagePlan, TakesOneProcessorWhateverTheEnvironmentSays) {
  const PlanOverridesSet set;
  for (const arbolith::Format format :
       {arbolith::Format::kScene, arbolith::Format::kGlb, arbolith::Format::kObj}) {
    SCOPED_TRACE(static_cast<int>(format));
    const arbolith::RunPlan plan = arbolith::PagePlan(format);
    EXPECT_FALSE(plan.writer);
    EXPECT_EQ(plan.batch, arbolith::TextStream::kBatchBytes);
    EXPECT_EQ(plan.formers, 0u);
    EXPECT_FALSE(plan.ahead);
    EXPECT_FALSE(plan.split_drawing);
    EXPECT_EQ(plan.mesh.formers, 0u);
    EXPECT_FALSE(plan.mesh.writer);
  }
}

TEST(PageGrowth, GivesTheConsolesEchoFileAndSegments) {
  struct Case {
    std::string seed, depth, typed;
  };
  const std::vector<Case> cases = {
      {"d[ld]d", "2", "d[ld]d\n2\nq\n"},
      {"d[ld][rd]d", "4", "d[ld][rd]d\n4\nq\n"},
      {"dRJREdLJLE[ld]", "4", "dRJREdLJLE[ld]\n4\nq\n"},
      {"L-dX-lY/id[rd]", "5", "L-dX-lY/id[rd]\n5\nq\n"},
      {"X~Y~d[ld][id]", "6", "X~Y~d[ld][id]\n6\nq\n"},
      {"aQd[bd]Z", "2", "aQd[bd]Z\n2\nq\n"},
      {"dL", "1", "dL\n1\nq\n"},
      {"d[ld]d", "x", "d[ld]d\nx\n"},
      {"d", "0x1f", "d\n0x1f\nq\n"},
      {"d[ld]d", "-3", "d[ld]d\n-3\nq\n"},
      {"", "2", ""},
      {std::string(60, 'l') + std::string(60, 'd'), "1",
       std::string(60, 'l') + std::string(60, 'd') + "\n1\nq\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed \"" + c.seed + "\" depth \"" + c.depth + "\"");
    const ConsoleRun expected = AtTheConsole(c.typed);
    std::string scene;
    const PageGrowth page = OnThePage(c.seed, c.depth, scene);
    EXPECT_EQ(page.echo, expected.echo);
    EXPECT_EQ(scene, expected.scene);
    EXPECT_FALSE(page.stopped);
    EXPECT_TRUE(page.file_complete);
    // Every kept segment, written by the exact reference, is its record.
    const std::vector<std::string> records = Records(expected.scene);
    ASSERT_EQ(page.drawn, records.size());
    ASSERT_EQ(page.segments.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const arbolith::ViewSegment& s = page.segments[i];
      ASSERT_EQ(arbolith_test::Record(s.start, s.end, s.radius), records[i]) << "segment " << i;
    }
  }
}

TEST(PageGrowth, StopsAtTheLimitWithAWholeFile) {
  // 4^7 = 16384 segments, stopped after the first 4096.
  const ConsoleRun whole = AtTheConsole("d[ld][rd]d\n7\nq\n");
  std::string scene;
  const PageGrowth page = OnThePage("d[ld][rd]d", "7", scene, 100, 4096);
  EXPECT_TRUE(page.stopped);
  EXPECT_EQ(page.drawn, 4096u);
  EXPECT_EQ(page.segments.size(), 100u);
  EXPECT_TRUE(page.file_complete);
  const std::vector<std::string> records = Records(whole.scene);
  std::string first;
  for (std::size_t i = 0; i < 4096; ++i) first += records[i];
  EXPECT_EQ(scene, arbolith_test::SceneOf(first));
  EXPECT_EQ(whole.echo.compare(0, page.echo.size(), page.echo), 0) << "not a prefix of the echo";
  EXPECT_LT(page.echo.size(), whole.echo.size());

  // A limit the plant never reaches is no stop.
  const PageGrowth all = OnThePage("d[ld][rd]d", "7", scene, 0, 16384 + 4096);
  EXPECT_FALSE(all.stopped);
  EXPECT_EQ(all.drawn, 16384u);
  EXPECT_EQ(scene, whole.scene);
  EXPECT_EQ(all.echo, whole.echo);

  // One at the last segment stops after it, as a stop request there would:
  // every record, and the echo only as far as that segment's "d".
  const PageGrowth last = OnThePage("d[ld][rd]dl", "7", scene, 0, 16384);
  const ConsoleRun turned = AtTheConsole("d[ld][rd]dl\n7\nq\n");
  EXPECT_TRUE(last.stopped);
  EXPECT_EQ(scene, turned.scene);
  EXPECT_EQ(last.echo + "l", turned.echo.substr(0, last.echo.size() + 1));
  EXPECT_LT(last.echo.size(), turned.echo.size());
}

// Each count the page is told is a whole number of records, and its bytes
// are those of the file up to there: the header and those records, CRs
// counted, whether the sink has them yet or not.
TEST(PageGrowth, TellsTheSegmentsAndTheFilesBytesUpToThem) {
  struct Told final : arbolith::PageWatch {
    void Progress(std::uint64_t drawn, unsigned long long bytes) override {
      counts.push_back({drawn, bytes});
    }
    std::vector<std::pair<std::uint64_t, unsigned long long>> counts;
  };
  const ConsoleRun whole = AtTheConsole("d[ld][rd]dd\n7\nq\n");  // 78,125 segments
  const std::vector<std::string> records = Records(whole.scene);
  Answers request = Read("d[ld][rd]dd", "7");
  arbolith_test::StringSink file;
  Told told;
  arbolith::GrowForPage(request, file, 0, ~std::uint64_t{0}, &told);
  ASSERT_EQ(told.counts.size(), records.size() / arbolith::GrowthWatch::kEvery);
  const std::size_t header = whole.scene.find("   cylinder");
  std::size_t bytes = header;
  std::size_t done = 0;
  for (const auto& [drawn, said] : told.counts) {
    while (done < drawn) bytes += records[done++].size();
    EXPECT_EQ(said, bytes) << drawn << " segments";
  }
}

TEST(PageGrowth, BoxesEveryFiniteSegmentWithItsRadius) {
  std::string scene;
  const PageGrowth one = OnThePage("d", "1", scene);
  EXPECT_EQ(one.lo.x, -2.0f);
  EXPECT_EQ(one.lo.y, -2.0f);
  EXPECT_EQ(one.lo.z, -2.0f);
  EXPECT_EQ(one.hi.x, 2.0f);
  EXPECT_EQ(one.hi.y, 12.0f);
  EXPECT_EQ(one.hi.z, 2.0f);
  // Kept or not, every segment counts.
  const PageGrowth tall = OnThePage("dd", "3", scene, 1);
  EXPECT_EQ(tall.hi.y, 82.0f);
  // Each end counts when it is finite: an infinite length leaves the start.
  const PageGrowth far = OnThePage(arbolith_test::Times(45, "L~") + "d", "1", scene);
  EXPECT_EQ(far.lo.y, -2.0f);
  EXPECT_EQ(far.hi.y, 2.0f);
  // An infinite radius leaves nothing: no box.
  const PageGrowth none = OnThePage(arbolith_test::Times(45, "R~") + "d", "1", scene);
  EXPECT_GT(none.lo.x, none.hi.x);
}

}  // namespace
