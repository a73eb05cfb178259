// The console's watch on a long growth: a stop request is honoured there,
// and a progress line kept up to date.
#ifndef ARBOLITH_DRIVER_CONSOLE_PROGRESS_H
#define ARBOLITH_DRIVER_CONSOLE_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "driver/grower/growth_watch.h"
#include "model/scene_writer.h"

namespace arbolith {

// The progress line after `seconds` (more than 0): `drawn` segments of
// `total`, `bytes` of the scene file, the rate and the time left at that
// rate, between a carriage return and a clear to the line's end. Written
// into line; returns its length, cut to room - 1.
std::size_t ProgressLine(char* line, std::size_t room, std::uint64_t drawn, double total,
                         unsigned long long bytes, double seconds);

// Whether anyone still receives what the growth makes: a file that takes
// it, or an echo that someone reads.
class Receivers {
 public:
  virtual bool Any() const = 0;

 protected:
  ~Receivers() = default;
};

// Stops on a stop request, and once nobody receives the growth (when given
// receivers: a script's run whose every output failed would otherwise go
// on for nothing, for hours perhaps); and shows segments, bytes, rate and time left
// on standard error when show is set and the run has taken over a second.
// The bytes are the scene file's; a run that writes none shows 0.
class Progress final : public GrowthWatch {
 public:
  Progress(const SceneWriter* file, double total, bool show, const Receivers* receivers = nullptr);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  bool Proceed(std::uint64_t drawn) override;
  // Takes the progress line off the screen.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  const SceneWriter* file_;  // or null
  double total_;  // segments the plant will have
  bool show_;
  const Receivers* receivers_;  // or null: the growth goes on for a face that watches it
  bool shown_ = false;  // a progress line is on the screen
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_ = start_ + std::chrono::seconds(1);  // the next update
};

}  // namespace arbolith

#endif
