// The run's plan, case by case: the threads and batches on one to eight
// processors for each kind of run, the thresholds a plant's size meets,
// and the environment's overrides winning over the plan, each bad one
// told and left out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/grower/run_plan.h"

namespace {

using arbolith::Format;
using arbolith::PlanOverrides;
using arbolith::PlanRun;
using arbolith::RunOutputs;
using arbolith::RunPlan;

constexpr std::size_t kKib = 1024;

RunOutputs Of(std::vector<Format> formats) {
  RunOutputs outputs = arbolith::kNoOutputs;
  for (const Format f : formats) outputs.Add(f);
  return outputs;
}

// What a plan decides, in one line, so that a table row reads as the plan.
struct Decided {
  bool writer;
  unsigned formers;
  bool ahead;  // for a plant of unknown size, or the row's
  bool split;
  unsigned mesh_formers;
  bool mesh_writer;
  std::size_t mesh_batch;
};
bool operator==(const Decided& a, const Decided& b) {
  return a.writer == b.writer && a.formers == b.formers && a.ahead == b.ahead &&
         a.split == b.split && a.mesh_formers == b.mesh_formers &&
         a.mesh_writer == b.mesh_writer && a.mesh_batch == b.mesh_batch;
}
std::ostream& operator<<(std::ostream& out, const Decided& d) {
  return out << "writer " << d.writer << ", formers " << d.formers << ", ahead " << d.ahead
             << ", split " << d.split << ", mesh formers " << d.mesh_formers
             << ", mesh writer " << d.mesh_writer << ", mesh batch " << d.mesh_batch / kKib
             << " KiB";
}
Decided Of(const RunPlan& p, double segments) {
  return {p.writer,        p.formers,          p.AheadFor(segments), p.SplitFor(segments),
          p.mesh.formers,  p.mesh.writer,      p.mesh.batch};
}

TEST(RunPlan, DecidesEachRunOnEachProcessorCount) {
  const std::size_t big = arbolith::ByteBatch::kBytes;  // a lone file's batch
  struct Case {
    const char* run;
    std::vector<Format> outputs;
    double segments;  // the forecast, or kUnforeseen
    unsigned processors;
    Decided decided;
  };
  const double unknown = arbolith::kUnforeseen;
  const Format scene = Format::kScene, glb = Format::kGlb, obj = Format::kObj;
  const Case cases[] = {
      // The drawing is never split off the walk unless asked for (see
      // TheOverridesWin).
      // The scene file alone: a writer and a former from two processors,
      // the walk ahead from three, a crew from four, of three at most.
      {"scene only", {scene}, unknown, 1, {false, 0, false, false, 0, false, big}},
      {"scene only", {scene}, unknown, 2, {true, 1, false, false, 0, false, big}},
      {"scene only", {scene}, unknown, 3, {true, 1, true, false, 0, false, big}},
      {"scene only", {scene}, unknown, 4, {true, 2, true, false, 0, false, big}},
      {"scene only", {scene}, unknown, 8, {true, 3, true, false, 0, false, big}},
      // Beside a mesh file: one former whatever the count, and the mesh
      // formed and written in place, in smaller batches.
      {"scene + .glb", {scene, glb}, unknown, 1, {false, 0, false, false, 0, false, 128 * kKib}},
      {"scene + .glb", {scene, glb}, unknown, 2, {true, 1, false, false, 0, false, 128 * kKib}},
      {"scene + .glb", {scene, glb}, unknown, 3, {true, 1, true, false, 0, false, 128 * kKib}},
      {"scene + .glb", {scene, glb}, unknown, 4, {true, 1, true, false, 0, false, 128 * kKib}},
      {"scene + .glb", {scene, glb}, unknown, 8, {true, 1, true, false, 0, false, 128 * kKib}},
      // An .obj alone: no scene threads; a crew of one former a processor,
      // up to three, from two processors.
      {".obj alone", {obj}, unknown, 1, {false, 0, false, false, 0, false, big}},
      {".obj alone", {obj}, unknown, 2, {false, 0, false, false, 2, false, 128 * kKib}},
      {".obj alone", {obj}, unknown, 3, {false, 0, true, false, 3, false, 128 * kKib}},
      {".obj alone", {obj}, unknown, 4, {false, 0, true, false, 3, false, 128 * kKib}},
      {".obj alone", {obj}, unknown, 8, {false, 0, true, false, 3, false, 128 * kKib}},
      // A .glb alone: formed in place, written by a thread of its own.
      {".glb alone", {glb}, unknown, 1, {false, 0, false, false, 0, false, big}},
      {".glb alone", {glb}, unknown, 2, {false, 0, false, false, 0, true, big}},
      {".glb alone", {glb}, unknown, 8, {false, 0, true, false, 0, true, big}},
      // Several mesh files: each in place, in smaller batches, the smallest
      // from eight outputs on.
      {"several meshes", {glb, obj}, unknown, 1, {false, 0, false, false, 0, false, 128 * kKib}},
      {"several meshes", {glb, obj}, unknown, 2, {false, 0, false, false, 0, false, 128 * kKib}},
      {"several meshes", {glb, obj}, unknown, 3, {false, 0, true, false, 0, false, 128 * kKib}},
      {"several meshes", {glb, obj}, unknown, 4, {false, 0, true, false, 0, false, 128 * kKib}},
      {"several meshes", {glb, obj}, unknown, 8, {false, 0, true, false, 0, false, 128 * kKib}},
      {"eight files", {scene, glb, obj, glb, obj, glb, obj, obj}, unknown, 8,
       {true, 1, true, false, 0, false, 64 * kKib}},
      {"seven files", {scene, glb, obj, glb, obj, glb, obj}, unknown, 8,
       {true, 1, true, false, 0, false, 128 * kKib}},
      // A small plant: no walk ahead, no mesh crew, below their thresholds;
      // the scene's threads wait for the stream's first batch, which a small
      // plant never fills.
      {"small plant", {scene}, 1000, 1, {false, 0, false, false, 0, false, big}},
      {"small plant", {scene}, 1000, 2, {true, 1, false, false, 0, false, big}},
      {"small plant", {scene}, 1000, 3, {true, 1, false, false, 0, false, big}},
      {"small plant", {scene}, 1000, 4, {true, 2, false, false, 0, false, big}},
      {"small plant", {scene}, 1000, 8, {true, 3, false, false, 0, false, big}},
      {"small .obj", {obj}, 16383, 8, {false, 0, false, false, 0, false, 128 * kKib}},
      // At the thresholds themselves: the walk ahead and the crew start.
      {"scene at the walk ahead's least", {scene}, 65536, 3, {true, 1, true, false, 0, false, big}},
      {"scene just below it", {scene}, 65535, 3, {true, 1, false, false, 0, false, big}},
      {".obj at the crew's least", {obj}, 16384, 8, {false, 0, false, false, 3, false, 128 * kKib}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + " on " + std::to_string(c.processors) + " processors, " +
                 std::to_string(c.segments) + " segments");
    const RunPlan plan = PlanRun(Of(c.outputs), c.processors, c.segments);
    EXPECT_EQ(Of(plan, c.segments < 0 ? 1e9 : c.segments), c.decided);
    // The thresholds and the scene's batch are the same in every plan.
    EXPECT_EQ(plan.batch, arbolith::TextStream::kBatchBytes);
    EXPECT_EQ(plan.formers_after, arbolith::TextStream::kFirstBatch);
    EXPECT_EQ(plan.ahead_from, 65536);
    EXPECT_EQ(plan.mesh.crew_after, 16384u);
  }
}

// A plan made by hand, and the plan of no processor, start nothing.
TEST(RunPlan, WithoutProcessorsStartsNoThread) {
  for (const RunPlan& plan : {RunPlan(), PlanRun(Of({Format::kScene, Format::kObj}), 0)}) {
    EXPECT_FALSE(plan.writer);
    EXPECT_EQ(plan.formers, 0u);
    EXPECT_EQ(plan.Forms(), arbolith::SceneWriter::Forms::kInPlace);
    EXPECT_EQ(plan.Writes(), arbolith::TextStream::Writes::kInPlace);
    EXPECT_FALSE(plan.AheadFor(1e12));
    EXPECT_FALSE(plan.split_drawing);
    EXPECT_EQ(plan.mesh.formers, 0u);
    EXPECT_FALSE(plan.mesh.writer);
  }
}

PlanOverrides With(int processors, int formers, int ahead, long batch_kib, int split = -1) {
  PlanOverrides o;
  o.processors = processors;
  o.formers = formers;
  o.ahead = ahead;
  o.batch_kib = batch_kib;
  o.split = split;
  return o;
}

TEST(RunPlan, TheOverridesWin) {
  struct Case {
    const char* what;
    unsigned processors;  // usable
    std::vector<Format> outputs;
    double segments;
    PlanOverrides overrides;
    Decided decided;
    std::size_t batch;
  };
  const double unknown = arbolith::kUnforeseen;
  const std::size_t big = arbolith::ByteBatch::kBytes;
  const Format scene = Format::kScene, obj = Format::kObj;
  const Case cases[] = {
      {"none", 8, {scene}, unknown, PlanOverrides(), {true, 3, true, false, 0, false, big}, big},
      {"one processor assumed on eight", 8, {scene}, unknown, With(1, -1, -1, -1),
       {false, 0, false, false, 0, false, big}, big},
      {"eight assumed on one", 1, {scene}, unknown, With(8, -1, -1, -1),
       {true, 3, true, false, 0, false, big}, big},
      {"an .obj's crew on one, assumed two", 1, {obj}, unknown, With(2, -1, -1, -1),
       {false, 0, false, false, 2, false, 128 * kKib}, big},
      {"three formers on one", 1, {scene}, unknown, With(-1, 3, -1, -1),
       {false, 3, false, false, 0, false, big}, big},
      {"one former on eight", 8, {scene}, unknown, With(-1, 1, -1, -1),
       {true, 1, true, false, 0, false, big}, big},
      {"no former on eight", 8, {scene}, unknown, With(-1, 0, -1, -1),
       {true, 0, true, false, 0, false, big}, big},
      {"the walk ahead on one", 1, {scene}, unknown, With(-1, -1, 1, -1),
       {false, 0, true, false, 0, false, big}, big},
      {"the walk ahead on one, assumed one", 4, {scene}, unknown, With(1, -1, 1, -1),
       {false, 0, true, false, 0, false, big}, big},
      // Still not for a plant too small for it.
      {"the walk ahead on one, a small plant", 1, {scene}, 100, With(-1, -1, 1, -1),
       {false, 0, false, false, 0, false, big}, big},
      {"no walk ahead on eight", 8, {scene}, unknown, With(-1, -1, 0, -1),
       {true, 3, false, false, 0, false, big}, big},
      {"batches of 1 KiB", 8, {scene}, unknown, With(-1, -1, -1, 1),
       {true, 3, true, false, 0, false, big}, 1 * kKib},
      // The drawing split off the walk, asked for: on one processor too,
      // and never for a plant below the walk ahead's least.
      {"the split on two", 2, {scene}, unknown, With(-1, -1, -1, -1, 1),
       {true, 1, false, true, 0, false, big}, big},
      {"the split on one", 1, {scene}, unknown, With(-1, -1, -1, -1, 1),
       {false, 0, false, true, 0, false, big}, big},
      {"the split, a small plant", 4, {scene}, 65535, With(-1, -1, -1, -1, 1),
       {true, 2, false, false, 0, false, big}, big},
      {"no split on eight", 8, {scene}, unknown, With(-1, -1, -1, -1, 0),
       {true, 3, true, false, 0, false, big}, big},
      {"every override", 8, {scene}, unknown, With(2, 5, 0, 4),
       {true, 5, false, false, 0, false, big}, 4 * kKib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunPlan plan = PlanRun(Of(c.outputs), c.processors, c.segments, c.overrides);
    EXPECT_EQ(Of(plan, c.segments < 0 ? 1e9 : c.segments), c.decided);
    EXPECT_EQ(plan.batch, c.batch);
  }
}

// The environment, as a test sets it: name to value, unset when missing.
std::map<std::string, std::string>* environment = nullptr;
std::vector<std::string>* told = nullptr;
const char* Lookup(const char* name) {
  const auto it = environment->find(name);
  return it == environment->end() ? nullptr : it->second.c_str();
}
void Tell(const char* line) { told->push_back(line); }

// A walk by modules (parameters, choices, conditions) is split off its
// drawing where one record former or none forms and no mesh crew runs
// beside it; a walk by letters only when asked for.
TEST(RunPlan, SplitsAWalkByModulesBesideOneFormerAtMost) {
  struct Case {
    const char* run;
    std::vector<Format> outputs;
    unsigned processors;
    double segments;  // the forecast, or kUnforeseen
    PlanOverrides overrides;
    bool by_modules;  // the split of a walk by modules
    bool by_letters;  // of a walk by letters
  };
  const double unknown = arbolith::kUnforeseen;
  const Format scene = Format::kScene, glb = Format::kGlb, obj = Format::kObj;
  const PlanOverrides none;
  const Case cases[] = {
      {"scene only", {scene}, 1, unknown, none, false, false},
      {"scene only", {scene}, 2, unknown, none, true, false},
      {"scene only", {scene}, 3, unknown, none, true, false},
      {"scene only, a crew of two", {scene}, 4, unknown, none, false, false},
      {"scene only, a crew of three", {scene}, 8, unknown, none, false, false},
      {"scene + .glb, one former", {scene, glb}, 8, unknown, none, true, false},
      {".obj alone, its crew", {obj}, 2, unknown, none, false, false},
      {".glb alone", {glb}, 2, unknown, none, true, false},
      {"a small plant", {scene}, 2, 65535, none, false, false},
      {"at the least", {scene}, 2, 65536, none, true, false},
      {"one former asked for on eight", {scene}, 8, unknown, With(-1, 1, -1, -1), true, false},
      {"split off", {scene}, 2, unknown, With(-1, -1, -1, -1, 0), false, false},
      {"split on, a crew beside", {scene}, 8, unknown, With(-1, -1, -1, -1, 1), true, true},
      {"split on, one processor", {scene}, 1, unknown, With(-1, -1, -1, -1, 1), true, true},
      {"split on, a small plant", {scene}, 8, 100, With(-1, -1, -1, -1, 1), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.run) + " on " + std::to_string(c.processors));
    const RunPlan plan = PlanRun(Of(c.outputs), c.processors, c.segments, c.overrides);
    const double n = c.segments < 0 ? 1e9 : c.segments;
    EXPECT_EQ(plan.SplitFor(n, true), c.by_modules);
    EXPECT_EQ(plan.SplitFor(n, false), c.by_letters);
  }
}

TEST(RunPlan, EachBadOverrideIsToldAndLeftOut) {
  struct Case {
    std::map<std::string, std::string> set;
    PlanOverrides read;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {{}, With(-1, -1, -1, -1), {}},
      {{{"ARBOLITH_PROCESSORS", "4"}, {"ARBOLITH_FORMERS", "0"}, {"ARBOLITH_AHEAD", "1"},
        {"ARBOLITH_BATCH_KIB", "64"}, {"ARBOLITH_SPLIT", "1"}},
       With(4, 0, 1, 64, 1),
       {}},
      // The bounds themselves, and leading zeros, are whole numbers.
      {{{"ARBOLITH_PROCESSORS", "1024"}, {"ARBOLITH_FORMERS", "8"}, {"ARBOLITH_AHEAD", "0"},
        {"ARBOLITH_BATCH_KIB", "0065536"}},
       With(1024, 8, 0, 65536),
       {}},
      // Set and empty is not set.
      {{{"ARBOLITH_PROCESSORS", ""}, {"ARBOLITH_AHEAD", ""}}, With(-1, -1, -1, -1), {}},
      {{{"ARBOLITH_PROCESSORS", "0"}, {"ARBOLITH_FORMERS", "9"}, {"ARBOLITH_AHEAD", "2"},
        {"ARBOLITH_BATCH_KIB", "0"}, {"ARBOLITH_SPLIT", "on"}},
       With(-1, -1, -1, -1),
       {"ARBOLITH_PROCESSORS='0' is not a whole number from 1 to 1024: ignored",
        "ARBOLITH_FORMERS='9' is not a whole number from 0 to 8: ignored",
        "ARBOLITH_AHEAD='2' is not 0 or 1: ignored",
        "ARBOLITH_BATCH_KIB='0' is not a whole number from 1 to 65536: ignored",
        "ARBOLITH_SPLIT='on' is not 0 or 1: ignored"}},
      // No sign, no space, no other base, nothing past the digits, and no
      // number past the range however long.
      {{{"ARBOLITH_PROCESSORS", "+2"}, {"ARBOLITH_FORMERS", " 1"}, {"ARBOLITH_AHEAD", "0x1"},
        {"ARBOLITH_BATCH_KIB", "99999999999999999999999"}},
       With(-1, -1, -1, -1),
       {"ARBOLITH_PROCESSORS='+2' is not a whole number from 1 to 1024: ignored",
        "ARBOLITH_FORMERS=' 1' is not a whole number from 0 to 8: ignored",
        "ARBOLITH_AHEAD='0x1' is not 0 or 1: ignored",
        "ARBOLITH_BATCH_KIB='99999999999999999999999' is not a whole number from 1 to 65536: "
        "ignored"}},
      {{{"ARBOLITH_PROCESSORS", "-1"}, {"ARBOLITH_FORMERS", "2 "}, {"ARBOLITH_AHEAD", "yes"},
        {"ARBOLITH_BATCH_KIB", "512k"}},
       With(-1, -1, -1, -1),
       {"ARBOLITH_PROCESSORS='-1' is not a whole number from 1 to 1024: ignored",
        "ARBOLITH_FORMERS='2 ' is not a whole number from 0 to 8: ignored",
        "ARBOLITH_AHEAD='yes' is not 0 or 1: ignored",
        "ARBOLITH_BATCH_KIB='512k' is not a whole number from 1 to 65536: ignored"}},
      // One bad value leaves the others standing; a long one is told cut,
      // and says so.
      {{{"ARBOLITH_PROCESSORS", "2"}, {"ARBOLITH_FORMERS", std::string(100, '7')}},
       With(2, -1, -1, -1),
       {"ARBOLITH_FORMERS='" + std::string(60, '7') +
        "...' is not a whole number from 0 to 8: ignored"}},
      // A value is told on one line, whatever it holds: a line feed, a tab
      // or a terminal's control sequence is shown, never sent as it is.
      {{{"ARBOLITH_PROCESSORS", "2\narbolith: ARBOLITH_FORMERS=3"},
        {"ARBOLITH_FORMERS", "\t3"},
        {"ARBOLITH_AHEAD", "\x1b[2J1"},
        {"ARBOLITH_BATCH_KIB", "64\r\x7f"}},
       With(-1, -1, -1, -1),
       {"ARBOLITH_PROCESSORS='2\\narbolith: ARBOLITH_FORMERS=3' is not a whole number from 1 "
        "to 1024: ignored",
        "ARBOLITH_FORMERS='\\t3' is not a whole number from 0 to 8: ignored",
        "ARBOLITH_AHEAD='\\x1b[2J1' is not 0 or 1: ignored",
        "ARBOLITH_BATCH_KIB='64\\x0d\\x7f' is not a whole number from 1 to 65536: ignored"}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> set = c.set;
    std::vector<std::string> lines;
    environment = &set;
    told = &lines;
    const PlanOverrides o = arbolith::ReadOverrides(Lookup, Tell);
    EXPECT_EQ(o.processors, c.read.processors);
    EXPECT_EQ(o.formers, c.read.formers);
    EXPECT_EQ(o.ahead, c.read.ahead);
    EXPECT_EQ(o.batch_kib, c.read.batch_kib);
    EXPECT_EQ(o.split, c.read.split);
    EXPECT_EQ(lines, c.told);
  }
  environment = nullptr;
  told = nullptr;
}

}  // namespace
