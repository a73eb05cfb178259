// Watching a long growth: the interpreter asks every few thousand segments
// whether to go on, which is where a stop request is honoured and where a
// progress line is kept up to date.
#ifndef ARBOLITH_DRIVER_PROGRESS_H
#define ARBOLITH_DRIVER_PROGRESS_H

#include <chrono>
#include <cstdint>

#include "model/scenewriter.h"

namespace arbolith {

class GrowthWatch {
 public:
  static constexpr std::uint64_t kEvery = 4096;  // segments between two questions

  // drawn: segments so far. False stops the growth after that segment.
  virtual bool proceed(std::uint64_t drawn) = 0;

 protected:
  ~GrowthWatch() = default;
};

// Stops on a stop request, and shows segments, bytes, rate and time left
// on standard error when show is set and the run has taken over a second.
// The bytes are the scene file's; a run that writes none shows 0.
class Progress final : public GrowthWatch {
 public:
  Progress(const SceneWriter* file, double total, bool show);
  ~Progress() { clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool proceed(std::uint64_t drawn) override;
  // Takes the progress line off the screen.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;

  const SceneWriter* file_;  // or null
  double total_;  // segments the plant will have
  bool show_;
  bool shown_ = false;  // a progress line is on the screen
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_ = start_ + std::chrono::seconds(1);  // the next update
};

}  // namespace arbolith

#endif
