#include "driver/grower/forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/grower/seed.h"
#include "size_texts.h"

namespace {

TEST(Forecast, CountsTheSegmentsOfARequest) {
  struct {
    const char* seed;
    int depth;
    double segments;
    const char* told;  // nullptr: not above the announcing size
  } const cases[] = {
      {"d[ld][rd]d", 15, 1073741824.0,
       "this plant has 1,073,741,824 segments: about 103 GB in Plant.inc"},
      {"dddd", 12, 16777216.0, nullptr},  // exactly at the size: not told
      {"dd", 25, 33554432.0, "this plant has 33,554,432 segments: about 3 GB in Plant.inc"},
      {"LdXddY", 20000, 1.0, nullptr},  // the argument of a modifier draws nothing
      {"d", -3, 1.0, nullptr},
      {"dd", 32767, INFINITY, "this plant has 2^32767 segments: more than any disk can hold"},
      {"ddddddddddddddddd", 7, 410338673.0,
       "this plant has 410,338,673 segments: about 39 GB in Plant.inc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const arbolith::Forecast f = arbolith::Foresee(arbolith::Seed(c.seed), c.depth);
    EXPECT_EQ(f.segments, c.segments);
    if (c.told == nullptr) {
      EXPECT_LE(f.segments, arbolith::kLargePlant);
    } else {
      EXPECT_GT(f.segments, arbolith::kLargePlant);
      EXPECT_EQ(arbolith::Describe(f), c.told);
    }
  }
}

// The size is the scene text's: told with where that text goes, and left
// out when only mesh files take the plant.
TEST(Forecast, TellsTheSizeWhereTheSceneTextGoes) {
  const arbolith::Forecast f = arbolith::Foresee(arbolith::Seed("d[ld][rd]d"), 15);
  const struct {
    const char* where;
    const char* told;
  } cases[] = {
      {"in forest/bush.inc", "this plant has 1,073,741,824 segments: about 103 GB in forest/bush.inc"},
      {"on standard output", "this plant has 1,073,741,824 segments: about 103 GB on standard output"},
      {"", "this plant has 1,073,741,824 segments"},
  };
  for (const auto& c : cases) EXPECT_EQ(arbolith::Describe(f, c.where), c.told);
  const arbolith::Forecast endless = arbolith::Foresee(arbolith::Seed("dd"), 32767);
  EXPECT_EQ(arbolith::Describe(endless, ""), "this plant has 2^32767 segments");
}

// The page tells sizes by the same rule, held to the same table by
// tests/web/size_texts.mjs.
TEST(Forecast, TellsSizesAsTheTableWritesThem) {
  std::istringstream table(kSizeTexts);
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::size_t end = line.find('\t', tab + 1);
    ASSERT_NE(end, std::string::npos) << line;
    const std::string bytes = line.substr(0, tab);
    SCOPED_TRACE(bytes);
    EXPECT_EQ(arbolith::SizeText(std::strtod(bytes.c_str(), nullptr)),
              line.substr(tab + 1, end - tab - 1));
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

// The count a refusal names: exact to the last digit, where the forecast's
// double is rounded past 2^53 and saturates past 2^64.
TEST(Forecast, PutsTheExactCount) {
  struct {
    const char* seed;
    int depth;
    const char* count;
  } const cases[] = {
      {"dd", 25, "33554432"},
      {"ddd", 34, "16677181699666569"},     // the double says ...570
      {"ddd", 40, "12157665459056928801"},  // the double says ...768
      {"dd", 63, "9223372036854775808"},
      {"dd", 64, "2^64"},  // one past the largest 64-bit count
      {"dd", 70, "2^70"},
      {"dd", 32767, "2^32767"},
      {"lr", 5, "0"},
      {"d", 32767, "1"},
      {"d", -3, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seed) + " " + std::to_string(c.depth));
    char count[arbolith::kCountRoom];
    arbolith::PutCount(arbolith::Foresee(arbolith::Seed(c.seed), c.depth), count);
    EXPECT_STREQ(count, c.count);
  }
}

}  // namespace
