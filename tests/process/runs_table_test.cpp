// The golden table's reader: its texts must read as printf %b and the
// whole-run comparison's expansion read them, or the tests and the
// comparison would run different dialogues under one name.
#include "tests/process/runs_table.h"
#include "tests/reference_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using arbolith_test::TableText;

TEST(RunsTable, TextsReadAsTheComparisonReadsThem) {
  const struct {
    const char* table;
    std::string text;
  } cases[] = {
      {"", ""},
      {"d[ld]d\\n2\\nq\\n", "d[ld]d\n2\nq\n"},
      {"\\r\\t\\\\n", "\r\t\\n"},  // an escaped backslash, then a plain n
      {"\\x80d\\x01\\x7f\\x00", std::string("\x80"
                                            "d\x01\x7f\0",
                                            5)},
      {"{3*ab}c", "abababc"},
      {"{2*{3*[}d}", "[[[d[[[d"},  // innermost first
      {"{0*x}y", "y"},
      {"{2*\\n}", "\n\n"},  // expanded before the escapes
  };
  for (const auto& c : cases) EXPECT_EQ(TableText(c.table), c.text) << c.table;
}

// The comparison's own reader in bash, on every row of the table: each
// row's name and input as it runs them (kept by --keep), against the
// tests' reader. The programs compared are /bin/true: only the reading is
// under test.
TEST(RunsTable, TheComparisonReadsEveryRowAsTheTestsDo) {
  arbolith_test::TempFolder folder;
  const std::string kept = folder.File("kept");
  const std::string command = "bash '" + std::string(ARBOLITH_SOURCE_DIR) +
                              "/scripts/compare-runs' -j 8 --keep '" + kept +
                              "' /bin/true -- /bin/true >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto rows = arbolith_test::GoldenDialogues();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::string run = kept + "/" + std::to_string(i + 1);
    EXPECT_EQ(arbolith_test::Parting(arbolith_test::ReadFile(run + "/stdin"), rows[i].input), "");
    EXPECT_EQ(arbolith_test::ReadFile(run + "/result"), "same    " + rows[i].name + "\n");
  }
  // And no row more than the tests read.
  EXPECT_EQ(arbolith_test::ReadFile(kept + "/" + std::to_string(rows.size() + 1) + "/result"), "");
}

TEST(RunsTable, TextsItCannotReadAlikeAreRefused) {
  for (const char* bad : {"\\0", "\\a", "\\x4", "\\xg0", "a\\", "{x}", "{*x}", "a}b"}) {
    EXPECT_THROW(TableText(bad), std::invalid_argument) << bad;
  }
}

// Every row says what its runs must give, and how that was obtained: a
// row whose bytes were left to a run of the program would hold the
// program only to itself.
TEST(RunsTable, EveryRowStatesItsStatusConsoleAndFile) {
  for (const auto& d : arbolith_test::GoldenDialogues()) {
    SCOPED_TRACE(d.name);
    EXPECT_NO_THROW(arbolith_test::ExpectedStatus(d));
    EXPECT_NO_THROW(arbolith_test::ExpectedConsole(d));
    EXPECT_NO_THROW(arbolith_test::ExpectedScene(d));
    EXPECT_TRUE(d.from == "by hand" || d.from == "reference" || d.from == "program") << d.from;
  }
}

// The rows the reference walk can answer hold its bytes, whoever wrote
// them: a row marked as the reference's must be one it answers.
TEST(RunsTable, TheReferenceWalkGivesTheBytesOfEveryRowItAnswers) {
  int answered = 0;
  for (const auto& d : arbolith_test::GoldenDialogues()) {
    SCOPED_TRACE(d.name);
    std::string seed;
    int depth = 0;
    const bool answers =
        d.situation.empty() && arbolith_test::ReferenceAnswers(d.input, &seed, &depth);
    if (d.from == "reference") {
      EXPECT_TRUE(answers);
    }
    if (!answers) continue;
    ++answered;
    const arbolith_test::ReferenceRun ref = arbolith_test::ReferenceDialogue(seed, depth);
    EXPECT_EQ(arbolith_test::ExpectedStatus(d), 0);
    EXPECT_EQ(arbolith_test::Parting(arbolith_test::ExpectedConsole(d), ref.console), "");
    EXPECT_EQ(arbolith_test::Parting(arbolith_test::ExpectedScene(d), ref.scene), "");
  }
  EXPECT_GT(answered, 45);
}

#ifdef ARBOLITH_GOLDEN_RUNS
// The filler, given every row cut to its name and input as a new row is
// written, fills each in with what the table states: the same status,
// console, records and file, and the reference's bytes wherever the table
// says they are the reference's. A row the filler would now fill
// otherwise, by a change to the program or to the filler, fails here.
TEST(RunsTable, TheFillerGivesEveryRowCutToItsInputTheBytesWrittenDown) {
  arbolith_test::TempFolder folder;
  const std::string table = folder.File("runs.table");
  {
    std::ifstream in(std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs.table", std::ios::binary);
    std::ofstream out(table, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] != '#' && line.find_first_not_of(" \t") != std::string::npos) {
        const std::vector<std::string> f = arbolith_test::TableFields(line);
        line = f[0] + "\t" + f[1];
      }
      out << line << "\n";
    }
  }
  const std::string said = folder.File("said");
  const std::string command = "'" + std::string(ARBOLITH_GOLDEN_RUNS) + "' '" + table + "' '" +
                              folder.Path() + "' 2>'" + said + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << arbolith_test::ReadFile(said);
  const auto filled = arbolith_test::ReadDialogues(table, folder.Path());
  const auto& rows = arbolith_test::GoldenDialogues();
  ASSERT_EQ(filled.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const arbolith_test::Dialogue& want = rows[i];
    const arbolith_test::Dialogue& got = filled[i];
    SCOPED_TRACE(want.name);
    ASSERT_EQ(got.name, want.name);
    EXPECT_EQ(arbolith_test::ExpectedStatus(got), arbolith_test::ExpectedStatus(want));
    EXPECT_EQ(arbolith_test::Parting(arbolith_test::ExpectedConsole(got),
                                     arbolith_test::ExpectedConsole(want)), "");
    EXPECT_EQ(got.records, want.records);
    EXPECT_EQ(arbolith_test::Parting(arbolith_test::ExpectedScene(got),
                                     arbolith_test::ExpectedScene(want)), "");
    if (want.from == "reference") {
      EXPECT_EQ(got.from, "reference");
    }
  }
}
#endif

TEST(RunsTable, EveryRowReadsAndHasANameOfItsOwn) {
  const auto rows = arbolith_test::GoldenDialogues();
  ASSERT_GT(rows.size(), 50u);
  std::set<std::string> names;
  for (const auto& d : rows) {
    EXPECT_TRUE(names.insert(d.name).second) << d.name;
    if (!d.situation.empty()) {
      EXPECT_TRUE(d.situation == "directory" || d.situation == "full disk" ||
                  d.situation == "stdout closed" || d.situation == "input open")
          << d.name;
    }
  }
}

}  // namespace
