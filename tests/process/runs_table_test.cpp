// The golden table's reader: its texts must read as printf %b and the
// whole-run comparison's expansion read them, or the tests and the
// comparison would run different dialogues under one name.
#include "tests/process/runs_table.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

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

TEST(RunsTable, TextsItCannotReadAlikeAreRefused) {
  for (const char* bad : {"\\0", "\\a", "\\x4", "\\xg0", "a\\", "{x}", "{*x}", "a}b"}) {
    EXPECT_THROW(TableText(bad), std::invalid_argument) << bad;
  }
}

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
