#include "model/direction_feed.h"

#include "platform/thread.h"

namespace arbolith {

bool DirectionFeed::Wanted() {
  // Now and then, to learn whether the drawing has passed this walk.
  if ((made_ & 63) == 0) taken_seen_ = taken_public_.load(std::memory_order_acquire);
  for (;;) {
    const Turn turn = Now();
    if (turn != Turn::kFull) return turn == Turn::kWanted;
    if (Look() == Turn::kFull) {
      Publish();
      Pause();
    }
  }
}

}  // namespace arbolith
