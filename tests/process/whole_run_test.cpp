// Whole runs: the golden dialogues of tests/runs.table, everything typed and
// then the end of input; the whole console and the whole scene file compared
// byte for byte with what the table states. Each dialogue runs three ways:
// in process on memory, in process on a real file, and as the built program
// through pipes, so that a difference between the dialogue and the process
// around it shows as one way failing alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "driver/console/console.h"
#include "driver/console/dialogue.h"
#include "tests/process/runs_table.h"
#include "tests/support.h"

namespace {

using arbolith_test::Dialogue;

// A row of the table, read once a program. Each test case holds only this:
// GoogleTest keeps a copy of every parameter for every case it registers,
// and a copy of each row's input and files (a word of a million characters,
// files of hundreds of kilobytes) made every test program's start cost more
// than most of its cases.
struct Row {
  const Dialogue* dialogue;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.dialogue->name; }
using arbolith_test::kExit;
using arbolith_test::kFooter;
using arbolith_test::kHeader;
using arbolith_test::kPrompts;

struct Result {
  int status = -1;
  std::string console;
  std::string scene;  // the whole file; empty when there is none
};

// In process on memory. A directory in the file's place is a stream
// without a file, and a full disk a sink that takes nothing; the other
// situations are the process's own, and the dialogue runs as it would
// without them.
Result OnMemory(const Dialogue& d) {
  arbolith_test::StringSource in(d.input);
  arbolith_test::StringSink screen;
  arbolith_test::StringSink disk(d.situation == "full disk" ? 0 : std::string::npos);
  Result run;
  {
    arbolith::Console console(&in, &screen);
    run.status = arbolith::RunDialogue(console, d.situation == "directory" ? nullptr : &disk);
  }
  run.console = screen.text;
  run.scene = disk.text;
  return run;
}

bool InProcess(const Dialogue& d) {
  return d.situation == "" || d.situation == "directory" || d.situation == "full disk";
}

// What every run of the dialogue must give: the table's statements alone,
// never a run of the program itself.
Result Expected(const Dialogue& d) {
  return Result{arbolith_test::ExpectedStatus(d), arbolith_test::ExpectedConsole(d),
                arbolith_test::ExpectedScene(d)};
}

void ExpectRun(const Dialogue& d, const Result& run) {
  const Result expected = Expected(d);
  EXPECT_EQ(run.status, expected.status);
  EXPECT_EQ(arbolith_test::Parting(run.console, expected.console), "") << "the console";
  EXPECT_EQ(arbolith_test::Parting(run.scene, expected.scene), "") << "Plant.inc";
  // Whatever is typed, the dialogue ends with the exit prompt and a
  // complete file, where there is a console and a file that takes bytes.
  if (d.situation != "stdout closed") {
    ASSERT_GE(run.console.size(), kExit.size());
    EXPECT_EQ(run.console.substr(run.console.size() - kExit.size()), kExit);
  }
  if (d.situation == "directory" || d.situation == "full disk") {
    EXPECT_EQ(run.scene, "");
  } else {
    ASSERT_GE(run.scene.size(), kHeader.size() + kFooter.size());
    EXPECT_EQ(run.scene.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(run.scene.substr(run.scene.size() - kFooter.size()), kFooter);
    if (d.records) {
      EXPECT_EQ(arbolith_test::CountRecords(run.scene), *d.records);
    }
  }
}

void PrepareFolder(const Dialogue& d, const arbolith_test::TempFolder& folder) {
  const std::string file = folder.File("Plant.inc");
  if (d.situation == "directory") {
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
  } else if (d.situation == "full disk") {
    ASSERT_EQ(symlink("/dev/full", file.c_str()), 0);
  }
}

// The file the run left, or nothing where something else stood in its
// place, which must still stand there.
std::string LeftFile(const Dialogue& d, const arbolith_test::TempFolder& folder) {
  const std::string file = folder.File("Plant.inc");
  struct stat st {};
  if (d.situation == "directory") {
    EXPECT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    return "";
  }
  if (d.situation == "full disk") {
    EXPECT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    return "";
  }
  return arbolith_test::ReadFile(file);
}

class InProcessRuns : public ::testing::TestWithParam<Row> {};
class ProcessRuns : public ::testing::TestWithParam<Row> {};

TEST_P(InProcessRuns, OnMemory) {
  const Dialogue& d = *GetParam().dialogue;
  ExpectRun(d, OnMemory(d));
}

TEST_P(InProcessRuns, OnAFile) {
  const Dialogue& d = *GetParam().dialogue;
  arbolith_test::TempFolder folder;
  PrepareFolder(d, folder);
  arbolith_test::StringSource in(d.input);
  arbolith_test::StringSink screen;
  Result run;
  {
    arbolith::Console console(&in, &screen);
    run.status = arbolith::RunDialogue(console, folder.File("Plant.inc").c_str());
  }
  run.console = screen.text;
  run.scene = LeftFile(d, folder);
  ExpectRun(d, run);
}

TEST_P(ProcessRuns, AsAProcess) {
  const Dialogue& d = *GetParam().dialogue;
  arbolith_test::TempFolder folder;
  PrepareFolder(d, folder);
  arbolith_test::Options options;
  if (d.situation == "stdout closed") options.out = arbolith_test::Stdout::kClosedDescriptor;
  arbolith_test::Outcome o;
  {
    arbolith_test::Program p(folder.Path(), options);
    p.Type(d.input, 60000);
    // With the input left open the program must end by itself.
    if (d.situation != "input open") p.EndInput();
    o = p.Finish(60000);
  }
  EXPECT_FALSE(o.timed_out);
  ExpectRun(d, Result{o.status, o.console, LeftFile(d, folder)});
}

std::vector<Row> Rows(bool in_process) {
  std::vector<Row> rows;
  for (const Dialogue& d : arbolith_test::GoldenDialogues()) {
    if (!in_process || InProcess(d)) rows.push_back(Row{&d});
  }
  return rows;
}

std::string CaseName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.dialogue->name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, InProcessRuns, ::testing::ValuesIn(Rows(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Table, ProcessRuns, ::testing::ValuesIn(Rows(false)), CaseName);

}  // namespace
