// What an L-system's word of step n will draw, known before the walk: the
// count of its modules "F", each a segment. Exact for a system without
// stochastic productions or conditions; for the others the most any choice
// could give, a bound the run states as such.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_FORECAST_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_FORECAST_H

#include <cstdint>
#include <string>

#include "driver/grower/growth_watch.h"
#include "driver/grower/lsystem.h"

namespace arbolith {

struct WordForecast {
  bool exact = true;          // false: segments is a bound, the most there can be
  bool beyond = false;        // more than 2^64 - 1: segments holds that
  std::uint64_t segments = 0;
  bool stopped = false;       // the watch said to stop: nothing above holds
};

// Worked out step by step over the system's kinds of module: the count of
// "F" a module of each kind yields after k steps, taking, where a choice or
// a condition decides, the most of the productions it could take (and of
// keeping the module, where no condition might hold). Its work is the
// steps times the modules of every successor, long for a large file at
// many steps: watch, when given, is asked with 0 drawn, every 65,536
// productions and modules of successors taken, whether to go on.
WordForecast ForeseeWord(const LSystem& system, int steps, GrowthWatch* watch = nullptr);

// "774,840,978 segments", "at most 3,486 segments", "more than
// 18,446,744,073,709,551,614 segments", or "an unknown number of segments"
// for a bound beyond that.
std::string SegmentsText(const WordForecast& f);

}  // namespace arbolith

#endif
