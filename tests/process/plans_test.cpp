// Whatever plan the environment forces on a run (no thread, one record
// former or a crew of three, the walk ahead on one processor, batches of
// a few KiB, the mesh files' crew and writer thread), its echo and its
// files are the bytes written down from the run on one thread; and a bad
// override is told in one line and left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::Fnv1a;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

// The plans, as the environment forces them. ARBOLITH_PROCESSORS pins the
// rest of the plan to one count, whatever the machine that runs the test.
const std::vector<std::vector<std::string>> kPlans = {
    {"ARBOLITH_PROCESSORS=1"},                                               // no thread
    {"ARBOLITH_PROCESSORS=2", "ARBOLITH_FORMERS=1"},                         // one record former
    {"ARBOLITH_PROCESSORS=8", "ARBOLITH_FORMERS=3"},                         // a crew of three
    {"ARBOLITH_PROCESSORS=1", "ARBOLITH_FORMERS=3"},                         // ... on one
    {"ARBOLITH_PROCESSORS=1", "ARBOLITH_AHEAD=1"},                           // the walk ahead
    {"ARBOLITH_PROCESSORS=2", "ARBOLITH_BATCH_KIB=4"},                       // small batches
    {"ARBOLITH_PROCESSORS=1", "ARBOLITH_BATCH_KIB=1", "ARBOLITH_AHEAD=1"},  // smaller, in place
    {"ARBOLITH_PROCESSORS=2", "ARBOLITH_SPLIT=1"},                           // the drawing split
    {"ARBOLITH_PROCESSORS=8", "ARBOLITH_SPLIT=1"},  // ... beside the walk ahead and a crew
};

std::string Named(const std::vector<std::string>& plan) {
  std::string name;
  for (const std::string& v : plan) name += (name.empty() ? "" : " ") + v;
  return name;
}

struct File {
  std::size_t bytes;
  std::uint64_t fnv1a;
};
void ExpectFile(const std::string& text, const File& want) {
  EXPECT_EQ(text.size(), want.bytes);
  EXPECT_EQ(Fnv1a(text), want.fnv1a);
}

// Each at 65,536 segments, so that the walk ahead starts; the scene files'
// digests are those of the paths differential (tests/driver/grower/
// paths_test.cpp), the consoles' the run's on one thread.
TEST(PlanOverrides, SeedsGiveTheSameBytesUnderEveryPlan) {
  struct Case {
    const char* input;
    File console;
    File scene;
  };
  const Case cases[] = {
      {"d[ld][rd]d\n8\nq\n", {218523, 0x37e8298a1612b195u}, {6176032, 0xbf9593f88485b254u}},
      {"ldldldld\n8\nq\n", {174833, 0xcc476fcb9dca3a5fu}, {6339020, 0x870cd9e38bdbd6dfu}},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& plan : kPlans) {
      SCOPED_TRACE(std::string(c.input, 10) + ", " + Named(plan));
      TempFolder folder;
      Options options;
      options.capture_errors = true;
      options.environment = plan;
      const Outcome o = RunWith(folder.Path(), c.input, 60000, options);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.errors, "");
      ExpectFile(o.console, c.console);
      ExpectFile(ReadFile(folder.File("Plant.inc")), c.scene);
    }
  }
}

std::string Figure() {
  return std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs/lsystem/fig-1.24d.txt";
}

// Fig. 1.24d at seven steps (4,000 records, several batches) with its
// echo; and at nine with three sides a face (38,342 segments, past where
// an .obj's crew starts), each mesh file alone, as the plans of one, two
// and eight processors form and write it.
TEST(PlanOverrides, AnLSystemFigureGivesTheSameBytesUnderEveryPlan) {
  for (const std::vector<std::string>& plan : kPlans) {
    SCOPED_TRACE(Named(plan));
    TempFolder folder;
    Options options = arbolith_test::WithArguments({"-l", Figure(), "-d", "7"});
    options.environment = plan;
    const Outcome o = RunWith(folder.Path(), "", 60000, options);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.errors, "");
    ExpectFile(o.console, {13957, 0x668174c6f70a27f2u});
    ExpectFile(ReadFile(folder.File("Plant.inc")), {375345, 0xa21c9de554cd8da7u});
  }
  struct Mesh {
    const char* name;
    File file;
  };
  const Mesh meshes[] = {{"plant.obj", {22896845, 0xca9af49f1d6d43d4u}},
                         {"plant.glb", {11315580, 0x9d2f176f188cbdcau}}};
  for (const Mesh& m : meshes) {
    for (const char* processors : {"1", "2", "8"}) {
      SCOPED_TRACE(std::string(m.name) + " on " + processors + " processors");
      TempFolder folder;
      Options options = arbolith_test::WithArguments(
          {"-q", "-l", Figure(), "-d", "9", "--sides", "3", "-o", m.name});
      options.environment = {std::string("ARBOLITH_PROCESSORS=") + processors};
      const Outcome o = RunWith(folder.Path(), "", 60000, options);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.errors, "");
      ExpectFile(ReadFile(folder.File(m.name)), m.file);
    }
  }
}

// A bad value is told, naming its variable, and the run goes on by the
// plan's own, with the same bytes; the good values beside it still count.
TEST(PlanOverrides, ABadValueIsToldAndLeftOut) {
  const std::string plant = ReadFile(std::string(ARBOLITH_SOURCE_DIR) +
                                     "/tests/runs/lsystem/right_angles.inc");
  ASSERT_FALSE(plant.empty());
  TempFolder folder;
  const std::string file = folder.File("f.txt");
  {
    std::ofstream(file, std::ios::binary) << "n = 2\ndelta = 90\naxiom: F\nF -> F[+F]F\n";
  }
  Options options = arbolith_test::WithArguments({"-l", file});
  options.environment = {"ARBOLITH_FORMERS=three", "ARBOLITH_AHEAD=", "ARBOLITH_PROCESSORS=2",
                         "ARBOLITH_BATCH_KIB=65537"};
  const Outcome o = RunWith(folder.Path(), "", 20000, options);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors,
            "arbolith: ARBOLITH_FORMERS='three' is not a whole number from 0 to 8: ignored\n"
            "arbolith: ARBOLITH_BATCH_KIB='65537' is not a whole number from 1 to 65536: "
            "ignored\n");
  EXPECT_EQ(o.console, "F[+F]F[+F[+F]F]F[+F]F\n");
  EXPECT_EQ(ReadFile(folder.File("Plant.inc")), plant);
  // The dialogue's run tells it alike.
  options = Options();
  options.capture_errors = true;
  options.environment = {"ARBOLITH_AHEAD=on"};
  const Outcome d = RunWith(folder.Path(), "d\n1\nx\n", 20000, options);
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.errors, "arbolith: ARBOLITH_AHEAD='on' is not 0 or 1: ignored\n");
  // Told at the start of a run, before an L-system file is read: so also
  // when the file is refused, the variable first.
  {
    std::ofstream(folder.File("bad.txt"), std::ios::binary) << "n = 1\nfoo: 3\naxiom: F\n";
  }
  options = arbolith_test::WithArguments({"-l", folder.File("bad.txt")});
  options.environment = {"ARBOLITH_AHEAD=on"};
  const Outcome r = RunWith(folder.Path(), "", 20000, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "arbolith: ARBOLITH_AHEAD='on' is not 0 or 1: ignored\narbolith: " +
                          folder.File("bad.txt") + ":2:1: unknown directive 'foo'\n");
  options = Options();
  options.capture_errors = true;
  // A value of two lines is still told in one.
  options.environment = {"ARBOLITH_FORMERS=1\narbolith: 2"};
  const Outcome t = RunWith(folder.Path(), "d\n1\nx\n", 20000, options);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.errors,
            "arbolith: ARBOLITH_FORMERS='1\\narbolith: 2' is not a whole number from 0 to 8: "
            "ignored\n");
}

}  // namespace
