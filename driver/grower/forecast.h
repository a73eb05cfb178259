// What a request will make, known before growing: the number of segments
// and about how large the scene file will be.
#ifndef ARBOLITH_DRIVER_GROWER_FORECAST_H
#define ARBOLITH_DRIVER_GROWER_FORECAST_H

#include <cstddef>
#include <string>

#include "driver/grower/seed.h"

namespace arbolith {

struct Forecast {
  int draws;        // k: the seed's commands "d"
  int levels;       // max(depth, 1)
  double segments;  // k^levels, rounded; may be infinite
  double bytes;     // an estimate of the scene file's size
};

// Requests above this many segments are told on standard error first.
constexpr double kLargePlant = 16777216;

Forecast Foresee(const Seed& seed, int depth);

// "103 GB": bytes (finite, >= 0) in the unit of 1000s where they are below
// 1000, chosen before rounding to a whole number ("1000 KB" for 999,600).
// The page's size text (web/page/size.js) follows the same rule.
std::string SizeText(double bytes);

// "this plant has 1,073,741,824 segments: about 103 GB in Plant.inc", the
// count exact to every digit; for a request above kLargePlant. where names
// what takes the scene text ("in Plant.inc", "on standard output"); empty
// when no scene text is written, and then the count alone is told, since
// the size is the scene text's.
std::string Describe(const Forecast& f, const std::string& where = "in Plant.inc");

// The count of segments, exact, at out (a line being formed when memory
// may be short, so no heap): every digit while it fits 64 bits, else the
// power itself, "2^70". out holds at least kCountRoom characters.
constexpr std::size_t kCountRoom = 32;
void PutCount(const Forecast& f, char* out);

}  // namespace arbolith

#endif
