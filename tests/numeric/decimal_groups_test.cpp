// Groups of nine digits to text: the top group bare, every lower one
// padded, zeros inside and at the ends kept.
#include "numeric/decimal_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::uint32_t> groups;  // least significant first
  const char* text;
};

TEST(DecimalGroups, WritesTheTopGroupBareAndTheOthersPadded) {
  const Case cases[] = {
      {{0}, "0"},
      {{7}, "7"},
      {{999999999}, "999999999"},
      {{0, 1}, "1000000000"},
      {{999999999, 999999999}, "999999999999999999"},
      {{1, 0, 1}, "1000000000000000001"},
      {{123456789, 40}, "40123456789"},
      {{0, 0, 0, 3}, "3000000000000000000000000000"},
      // 2^127 (FLT_MAX's binade), as the number text writes it.
      {{884105728, 687303715, 469231731, 141183460, 170}, "170141183460469231731687303715884105728"},
  };
  for (const Case& c : cases) {
    std::string out(9 * c.groups.size(), '?');
    char* const end = arbolith::PutDecimalGroups(&out[0], c.groups.data(), c.groups.size());
    out.resize(static_cast<std::size_t>(end - &out[0]));
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
