// Watching a long growth: the interpreter asks every few thousand segments
// whether to go on, which is where a face honours a stop request and keeps
// its progress up to date.
#ifndef ARBOLITH_DRIVER_GROWER_GROWTH_WATCH_H
#define ARBOLITH_DRIVER_GROWER_GROWTH_WATCH_H

#include <cstdint>

namespace arbolith {

class GrowthWatch {
 public:
  static constexpr std::uint64_t kEvery = 4096;  // segments between two questions

  // drawn: segments so far. False stops the growth after that segment.
  virtual bool Proceed(std::uint64_t drawn) = 0;

 protected:
  ~GrowthWatch() = default;
};

}  // namespace arbolith

#endif
