/*
 * Proceed is called over and over with the running segment count; its answer says whether to go
 * on, and now and then it redraws the line that ProgressLine formats. Clear wipes that line, and
 * shown_ links the two so that nothing is erased unless drawn.
 */
#include "driver/console/progress.h"

#include <cstdio>

#include "platform/system.h"

namespace arbolith {

std::size_t ProgressLine(char* line, std::size_t room, std::uint64_t drawn, double total,
                         unsigned long long bytes, double seconds) {
  const double rate = static_cast<double>(drawn) / seconds;
  // With 2 million of 10 million drawn in 4 s, the rate is 500,000 a second and 16 s are left.
  const double left = (total - static_cast<double>(drawn)) / rate;
  // "\r" and clear-to-end keep it one line that rewrites itself.
  const int n = std::snprintf(line, room,
                              "\r%llu segments, %.1f MB, %.2f million a second, %.0f s left\033[K",
                              static_cast<unsigned long long>(drawn),
                              static_cast<double>(bytes) / 1e6, rate / 1e6, left);
  if (n < 0) return 0;
  // snprintf returns the uncut length, so n at or above room means only room - 1 characters were
  // stored before the terminator.
  return static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room - 1;
}

Progress::Progress(const SceneWriter* file, double total, bool show, const Receivers* receivers)
    : file_(file), total_(total), show_(show), receivers_(receivers) {}

bool Progress::Proceed(std::uint64_t drawn) {
  // Both stop checks come before show_, so a run without a progress line can still be ended.
  if (StopRequested()) return false;
  if (receivers_ != nullptr && !receivers_->Any()) return false;
  if (!show_) return true;
  const Clock::time_point now = Clock::now();
  if (now < next_) return true;
  // Counted from now, not from the missed due time, so a late call is not followed by a burst of
  // redraws.
  next_ = now + std::chrono::milliseconds(250);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char line[160];
  const std::size_t n = ProgressLine(line, sizeof line, drawn, total_,
                                     file_ != nullptr ? file_->Sent() : 0, seconds);
  if (n > 0) ShowOnError(line, n);
  shown_ = true;
  return true;
}

void Progress::Clear() {
  if (!shown_) return;
  // Four bytes: the carriage return, then escape, [ and K.
  ShowOnError("\r\033[K", 4);
  shown_ = false;
}

}  // namespace arbolith
