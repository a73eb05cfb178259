// The walk ahead: the seed walked on a thread of its own, on the headings
// alone, in step with the interpreter's rules, so that the direction of
// every new heading the drawing will meet is worked out before the drawing
// needs it (see model/direction_feed.h). It draws, echoes and allocates
// nothing; it ends at the walk's end, when told to stop, or where it gives
// up (a nesting deeper than its own stack, a plant that meets few new
// headings), and the drawing then computes the rest itself.
#ifndef ARBOLITH_DRIVER_GROWER_SCOUT_H
#define ARBOLITH_DRIVER_GROWER_SCOUT_H

#include <array>
#include <atomic>
#include <cstdint>

#include "driver/grower/seed.h"
#include "driver/grower/steering.h"
#include "model/direction_cache.h"
#include "model/direction_feed.h"
#include "model/turtle.h"
#include "platform/memory.h"
#include "platform/thread.h"

namespace arbolith {

class Scout {
 public:
  // Owns a started scout and the turtle's use of its feed: moved, never
  // copied; destroyed or finished, it stops the walk, waits for its
  // thread, takes the feed from the turtle and frees the scout.
  class Handle {
   public:
    // None: Started() is false.
    Handle() = default;
    Handle(Handle&& other) noexcept : scout_(other.scout_), turtle_(other.turtle_) {
      other.scout_ = nullptr;
    }
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Finish(); }

    bool Started() const { return scout_ != nullptr; }
    // Precondition: Started().
    const Scout& operator*() const { return *scout_; }
    const Scout* operator->() const { return scout_; }
    // Not started from then on; nothing when not started.
    void Finish();

   private:
    friend class Scout;
    Handle(Scout* scout, Turtle* turtle) : scout_(scout), turtle_(turtle) {}
    Scout* scout_ = nullptr;  // null: not started
    Turtle* turtle_ = nullptr;  // fed by the scout while started
  };

  // For the walk Interpreter::GrowPlant(1) of seed at depth is about to
  // make with turtle, which holds no saved state, and which outlives the
  // handle. Gives turtle the feed and starts the thread. Not started,
  // turtle untouched, when memory or the thread was refused or turtle
  // holds a saved state.
  static Handle Start(const Seed& seed, int depth, Turtle& turtle, Memory& memory);

  // The drawing's side of the feed, for its counts.
  const DirectionFeed& Feed() const { return feed_; }
  // True once the walk ahead has ended, at the plant's end or earlier.
  bool Walked() const { return walked_.load(std::memory_order_acquire); }

  // The saved headings it follows; deeper, it gives up.
  static constexpr int kNesting = 4096;
  // Draws between two looks at how many were new headings, and the fewest
  // new ones in that many that keep it walking.
  static constexpr std::uint64_t kWindow = 1u << 16;
  static constexpr std::uint64_t kFewest = kWindow / 16;

 private:
  Scout(const Seed& seed, int depth, const Turtle& turtle, Memory& memory);
  struct Ahead;
  static void Run(void* scout);
  // Stops the walk, waits for its thread, takes the feed from turtle and
  // frees the scout.
  static void Finish(Scout* scout, Turtle& turtle);
  void Walk();
  Seed seed_;
  int depth_;
  float xzanglen_;  // the turtle's turn steps, degrees
  float yzanglen_;
  Heading start_;
  Memory& memory_;
  void* room_ = nullptr;  // the block from memory_ this scout lies in, aligned within it
  std::uint16_t* cursors_ = nullptr;  // of each pending "d", depth of them, from memory_
  Thread* thread_ = nullptr;
  DirectionCache cache_;  // follows the drawing's, key for key
  DirectionFeed feed_;
  std::atomic<bool> walked_{false};
  Stretches stretches_;  // as the interpreter steers by them
  Heading saved_[kNesting];
};

}  // namespace arbolith

#endif
