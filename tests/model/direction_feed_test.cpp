// The feed's two sides on one thread, one step at a time: where a walk
// ahead could overrun the ring, or the drawing take an entry that is not
// its own, a run on two threads meets it only when the timing allows.
#include "model/direction_feed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using arbolith::Direction;
using arbolith::DirectionFeed;
using Turn = DirectionFeed::Turn;

constexpr std::uint64_t kRoom = DirectionFeed::kRoom;

// Entry n's key and direction, each its own.
std::uint32_t KeyOf(std::uint64_t n) { return static_cast<std::uint32_t>(n * 2654435761u + 1); }
Direction DirectionOf(std::uint64_t n) {
  const float f = static_cast<float>(n);
  return Direction{f, -f, f + 0.5f};
}

void PutNext(DirectionFeed& feed) {
  const std::uint64_t n = feed.Met();
  feed.Put(KeyOf(n), ~KeyOf(n), DirectionOf(n));
}

// Takes entry n as the drawing would; true when it came ready and whole.
bool TakeAs(DirectionFeed& feed, std::uint64_t n) {
  Direction d{};
  if (!feed.Take(KeyOf(n), ~KeyOf(n), &d)) return false;
  const Direction want = DirectionOf(n);
  return d.x == want.x && d.y == want.y && d.z == want.z;
}

// The walk ahead fills the ring and no further: entries not yet taken are
// never written over, and room comes back as the drawing takes them.
TEST(DirectionFeed, TheWalkAheadWaitsOnceTheRingHoldsItsRoom) {
  const auto feed = std::make_unique<DirectionFeed>();  // 80 KiB: not on the stack
  for (std::uint64_t n = 0; n < kRoom; ++n) {
    ASSERT_EQ(feed->Look(), Turn::kWanted) << n;
    PutNext(*feed);
  }
  EXPECT_EQ(feed->Look(), Turn::kFull);
  feed->Publish();
  // The drawing takes its first 64, after which it tells the walk: room
  // for as many, and no more.
  for (std::uint64_t n = 0; n < 64; ++n) ASSERT_TRUE(TakeAs(*feed, n)) << n;
  for (std::uint64_t n = 0; n < 64; ++n) {
    ASSERT_EQ(feed->Look(), Turn::kWanted) << n;
    PutNext(*feed);
  }
  EXPECT_EQ(feed->Look(), Turn::kFull);
  feed->Publish();
  // Every entry is the one put for it: none was written over.
  for (std::uint64_t n = 64; n < kRoom + 64; ++n) ASSERT_TRUE(TakeAs(*feed, n)) << n;
  EXPECT_EQ(feed->Fed(), kRoom + 64);
  EXPECT_EQ(feed->Missed(), 0u);
  EXPECT_EQ(feed->Strayed(), 0u);
  EXPECT_EQ(feed->Look(), Turn::kWanted);
}

// Once the drawing has passed the walk, the walk's misses are not wanted:
// they were computed in place; and a stop ends the walk wherever it is.
TEST(DirectionFeed, AMissTheDrawingPassedOrAStopIsNotWanted) {
  const auto feed = std::make_unique<DirectionFeed>();
  for (std::uint64_t n = 0; n < 64; ++n) EXPECT_FALSE(TakeAs(*feed, n));  // nothing made yet
  EXPECT_EQ(feed->Missed(), 64u);
  EXPECT_EQ(feed->Strayed(), 0u);
  for (std::uint64_t n = 0; n < 64; ++n) {
    ASSERT_EQ(feed->Look(), Turn::kNotWanted) << n;
    feed->Pass();
  }
  EXPECT_EQ(feed->Look(), Turn::kWanted);
  EXPECT_TRUE(feed->Wanted());
  feed->Stop();
  EXPECT_EQ(feed->Look(), Turn::kNotWanted);
  EXPECT_FALSE(feed->Wanted());
}

// An entry keyed for another heading is never taken, and is counted.
TEST(DirectionFeed, AnEntryOfAnotherHeadingIsComputedInPlace) {
  const auto feed = std::make_unique<DirectionFeed>();
  for (int n = 0; n < 8; ++n) PutNext(*feed);  // published every 8
  Direction d{9, 9, 9};
  EXPECT_FALSE(feed->Take(KeyOf(0) + 1, ~KeyOf(0), &d));
  EXPECT_EQ(d.x, 9);
  EXPECT_TRUE(TakeAs(*feed, 1));
  EXPECT_EQ(feed->Strayed(), 1u);
  EXPECT_EQ(feed->Fed(), 1u);
}

}  // namespace
