// One writer per scene file: a second run, or a standard output or error that is the
// file itself, finds the open refused and leaves the file as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kPrompts;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

const std::string kRefused = "ERROR: could not open file.";
const std::string kBush3 = "d[ld][rd]d\n3\nq\n";
const std::string kBush3Echo =
    "d[ld][rd]dd[ld[ld][rd]dd][rd[ld][rd]dd]d[ld][rd]ddd[ld[ld][rd]dd[ld[ld][rd]dd][rd[ld][rd]dd]"
    "d[ld][rd]ddd][rd[ld][rd]dd[ld[ld][rd]dd][rd[ld][rd]dd]d[ld][rd]ddd]d[ld][rd]dd[ld[ld][rd]dd]"
    "[rd[ld][rd]dd]d[ld][rd]ddd";

std::string NormalScene(const std::string& input) {
  TempFolder folder;
  EXPECT_EQ(RunWith(folder.Path(), input).status, 0);
  return ReadFile(folder.File("Plant.inc"));
}

TEST(OneWriter, ASecondRunLeavesTheFirstRunsFileAlone) {
  const std::string first_scene = NormalScene("d\n1\nq\n");
  TempFolder folder;
  Program first(folder.Path());
  first.Type("d\n1\n");
  ASSERT_TRUE(first.WaitFor(kExit, 10000));  // its file open, its record still buffered
  Options errors;
  errors.capture_errors = true;
  const Outcome second = RunWith(folder.Path(), kBush3, 20000, errors);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.console, kRefused + kPrompts + kBush3Echo + kExit);
  EXPECT_EQ(second.errors, "arbolith: Plant.inc: in use by another run\n");
  first.Type("q\n");
  const Outcome o = first.Finish(10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ReadFile(folder.File("Plant.inc")), first_scene);
}

TEST(OneWriter, AFileLockedByAnotherProgramIsNotTouched) {
  TempFolder folder;
  const std::string path = folder.File("Plant.inc");
  { std::ofstream(path, std::ios::binary) << "another program's text\n"; }
  const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  Options errors;
  errors.capture_errors = true;
  const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 10000, errors);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, kRefused + kPrompts + "d" + kExit);
  EXPECT_EQ(o.errors, "arbolith: Plant.inc: in use by another run\n");
  EXPECT_EQ(ReadFile(path), "another program's text\n");
  close(held);
  // Once it is let go, the next run writes it as ever.
  EXPECT_EQ(RunWith(folder.Path(), "d\n1\nq\n").status, 0);
  EXPECT_EQ(ReadFile(path), NormalScene("d\n1\nq\n"));
}

TEST(OneWriter, StandardOutputThatIsTheFileIsRefused) {
  // Appended to, as `>>` does, so that anything the program emptied or
  // wrote into the file would show.
  TempFolder folder;
  const std::string path = folder.File("Plant.inc");
  { std::ofstream(path, std::ios::binary) << "kept\n"; }
  Options to_file;
  to_file.out = arbolith_test::Stdout::kFile;
  to_file.out_file = path;
  to_file.capture_errors = true;
  const Outcome o = RunWith(folder.Path(), kBush3, 10000, to_file);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, "arbolith: Plant.inc is also standard output\n");
  EXPECT_EQ(ReadFile(path), "kept\n" + kRefused + kPrompts + kBush3Echo + kExit);
}

// Standard error that is the file would write the program's messages into
// the plant: refused as standard output is, for the dialogue's Plant.inc, for
// a file a script names, and for standard output itself.
TEST(OneWriter, StandardErrorThatIsTheFileIsRefused) {
  struct {
    std::vector<std::string> arguments;
    const char* name;
    std::string console;
  } const cases[] = {
      {{}, "Plant.inc", kRefused + kPrompts + kBush3Echo + kExit},
      {{"-s", "d[ld][rd]d", "-d", "3", "-o", "p.inc"}, "p.inc", kBush3Echo + "\n"},
      {{"-q", "-s", "d[ld][rd]d", "-d", "3", "-o", "p.obj"}, "p.obj", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File(c.name);
    { std::ofstream(path, std::ios::binary) << "kept\n"; }
    Options options;
    options.arguments = c.arguments;
    options.err_file = path;
    const Outcome o = RunWith(folder.Path(), kBush3, 10000, options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.console, c.console);
    EXPECT_EQ(ReadFile(path), "kept\narbolith: " + std::string(c.name) + " is also standard error\n");
  }
  // "-o -" where standard error is standard output (2>&1 into a file):
  // the size of a large plant, or a failure, would fall into the plant.
  TempFolder folder;
  const std::string path = folder.File("both.inc");
  { std::ofstream(path, std::ios::binary) << "kept\n"; }
  Options options;
  options.arguments = {"-s", "d[ld][rd]d", "-d", "3", "-o", "-"};
  options.out = arbolith_test::Stdout::kFile;
  options.out_file = path;
  options.err_file = path;
  const Outcome o = RunWith(folder.Path(), "", 10000, options);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(ReadFile(path), "kept\narbolith: standard output is also standard error\n");
}

TEST(OneWriter, ALinkToStandardOutputIsRefusedUnlessItIsADevice) {
  // Plant.inc a link to /dev/stdout: through a pipe, the plant would be
  // mixed into the console. A device such as /dev/null, standard output and
  // the file at once, mixes nothing and is written as ever.
  struct {
    const char* target;
    const char* out_file;  // standard output: this file, or a pipe when null
    int status;
    const char* errors;
  } const cases[] = {
      {"/dev/stdout", nullptr, 1, "arbolith: Plant.inc is also standard output\n"},
      {"/dev/stderr", nullptr, 1, "arbolith: Plant.inc is also standard error\n"},
      {"/dev/null", "/dev/null", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    TempFolder folder;
    ASSERT_EQ(symlink(c.target, folder.File("Plant.inc").c_str()), 0);
    Options options;
    options.capture_errors = true;
    if (c.out_file != nullptr) {
      options.out = arbolith_test::Stdout::kFile;
      options.out_file = c.out_file;
    }
    const Outcome o = RunWith(folder.Path(), kBush3, 10000, options);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.errors, c.errors);
    if (c.out_file == nullptr) {
      EXPECT_EQ(o.console, kRefused + kPrompts + kBush3Echo + kExit);
    }
  }
}

}  // namespace
