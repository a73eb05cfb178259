// The directions of new headings, worked out on another thread ahead of the
// walk that needs them. A walk of the headings alone meets the same
// headings in the same order as the drawing, and keeps a direction cache
// of its own that sees the same lookups, so it misses exactly where the
// drawing's cache will: it puts the direction of each of its misses here,
// and the drawing's cache, at its own miss of the same number, takes it
// ready instead of computing it.
//
// Nothing here can change a byte: an entry is taken only when it carries
// the very bits of the heading looked up, and a direction is a pure
// function of those bits; an entry not yet put, or keyed otherwise, is
// computed in place, as without a feed.
#ifndef ARBOLITH_MODEL_DIRECTION_FEED_H
#define ARBOLITH_MODEL_DIRECTION_FEED_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/heading.h"

namespace arbolith {

class DirectionFeed {
 public:
  static constexpr std::uint64_t kRoom = 4096;  // entries; 80 KiB

  // The drawing's side: the direction of its cache's next miss, keyed by
  // the heading's bits. False, the miss then counted all the same, when the
  // entry is not ready or is another heading's.
  bool Take(std::uint32_t xz, std::uint32_t yz, Direction* out) {
    const std::uint64_t n = taken_++;
    if (n >= made_seen_) made_seen_ = made_public_.load(std::memory_order_acquire);
    bool ready = false;
    if (n < made_seen_) {
      const Entry& e = ring_[n % kRoom];
      ready = e.xz == xz && e.yz == yz;
      if (ready) *out = e.dir;
      // Where the walk ahead follows the drawing, never.
      if (!ready) ++strayed_;
    }
    ++(ready ? fed_ : missed_);
    // Published every 64 misses, so that the two threads do not share the
    // counter's line at every one; the walk ahead sees room late, not wrongly.
    if ((taken_ & 63) == 0) taken_public_.store(taken_, std::memory_order_release);
    return ready;
  }
  // Misses so far whose direction came ready, whose did not, and of those
  // the ones whose entry was another heading's.
  std::uint64_t Fed() const { return fed_; }
  std::uint64_t Missed() const { return missed_; }
  std::uint64_t Strayed() const { return strayed_; }

  // The walk ahead's side. Whether its next miss is still wanted, waiting
  // while the ring holds kRoom entries not yet taken: false once the
  // drawing has passed it (computed there), or the walk is to stop.
  bool Wanted();
  // What Wanted() would find now, without waiting: the drawing's count
  // read anew.
  enum class Turn {
    kWanted,     // room for the entry: put it
    kNotWanted,  // passed by the drawing, or the walk is to stop
    kFull,       // kRoom entries not yet taken: wait
  };
  Turn Look() {
    taken_seen_ = taken_public_.load(std::memory_order_acquire);
    return Now();
  }
  // The next miss's entry, once Wanted() said so.
  void Put(std::uint32_t xz, std::uint32_t yz, const Direction& d) {
    ring_[made_ % kRoom] = Entry{xz, yz, d};
    ++made_;
    if ((made_ & 7) == 0) made_public_.store(made_, std::memory_order_release);
  }
  // The next miss, not wanted: passed without an entry.
  void Pass() { ++made_; }
  // The walk ahead's count of misses met.
  std::uint64_t Met() const { return made_; }
  // Makes every entry put so far visible; the walk calls it before it waits.
  void Publish() { made_public_.store(made_, std::memory_order_release); }

  // Either side: the walk ahead is to stop at its next Wanted().
  void Stop() { stopping_.store(true, std::memory_order_relaxed); }
  bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }

 private:
  // From the drawing's count as last read.
  Turn Now() const {
    if (Stopping() || made_ < taken_seen_) return Turn::kNotWanted;
    return made_ - taken_seen_ < kRoom ? Turn::kWanted : Turn::kFull;
  }
  struct Entry {
    std::uint32_t xz;
    std::uint32_t yz;
    Direction dir;
  };
  // The walk ahead's own; made_ is its count of misses met.
  alignas(64) std::uint64_t made_ = 0;
  std::uint64_t taken_seen_ = 0;  // taken_public_, as last read
  alignas(64) std::atomic<std::uint64_t> made_public_{0};  // made_, now and then
  alignas(64) std::atomic<std::uint64_t> taken_public_{0};  // taken_, now and then
  std::atomic<bool> stopping_{false};
  // The drawing's own.
  alignas(64) std::uint64_t taken_ = 0;  // misses met
  std::uint64_t made_seen_ = 0;          // made_public_, as last read
  std::uint64_t fed_ = 0;
  std::uint64_t missed_ = 0;
  std::uint64_t strayed_ = 0;
  alignas(64) Entry ring_[kRoom];
};

}  // namespace arbolith

#endif
