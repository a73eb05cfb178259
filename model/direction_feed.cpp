#include "model/direction_feed.h"

#include "platform/thread.h"

namespace arbolith {

bool DirectionFeed::Wanted() {
  // Now and then, to learn whether the drawing has passed this walk.
  if ((made_ & 63) == 0) taken_seen_ = taken_public_.load(std::memory_order_acquire);
  for (;;) {
    if (Stopping()) return false;
    if (made_ < taken_seen_) return false;
    if (made_ - taken_seen_ < kRoom) return true;
    taken_seen_ = taken_public_.load(std::memory_order_acquire);
    if (made_ - taken_seen_ >= kRoom) {
      Publish();
      Pause();
    }
  }
}

}  // namespace arbolith
