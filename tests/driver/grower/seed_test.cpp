/*
 * Checks the seed's cursor alone: stepping onto the terminator, seeking back to an absolute
 * position, and a default seed that reads as empty text.
 */
#include "driver/grower/seed.h"

#include <gtest/gtest.h>

namespace {

using arbolith::Seed;

TEST(SeedCursor, StepsReportPassingTheTerminator) {
  Seed seed("ab");
  EXPECT_EQ(seed.Length(), 2);
  EXPECT_EQ(seed.Command(), 'a');
  seed.Step();
  seed.Step();  // on the terminator
  EXPECT_EQ(seed.Command(), '\0');
  seed.Seek(1);
  EXPECT_EQ(seed.Position(), 1);
  EXPECT_EQ(seed.Command(), 'b');
  Seed none;
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(none.Command(), '\0');
}

}  // namespace
