#include "driver/grower/seed.h"

#include <gtest/gtest.h>

namespace {

using arbolith::Seed;

TEST(SeedCursor, StepsReportPassingTheTerminator) {
  Seed seed("ab");
  EXPECT_EQ(seed.length(), 2);
  EXPECT_EQ(seed.command(), 'a');
  seed.step();
  seed.step();  // on the terminator
  EXPECT_EQ(seed.command(), '\0');
  seed.seek(1);
  EXPECT_EQ(seed.position(), 1);
  EXPECT_EQ(seed.command(), 'b');
  Seed none;
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.command(), '\0');
}

}  // namespace
