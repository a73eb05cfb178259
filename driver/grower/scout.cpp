#include "driver/grower/scout.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "driver/grower/walk.h"
#include "numeric/extended.h"
#include "numeric/primitives.h"

namespace arbolith {
// seed_ is a copy, because the interpreter moves the original's cursor while this thread reads.
Scout::Scout(const Seed& seed, int depth, const Turtle& turtle, Memory& memory)
    : seed_(seed),
      depth_(depth),
      xzanglen_(turtle.XzStep()),
      yzanglen_(turtle.YzStep()),
      start_(turtle.State().heading),
      memory_(memory),
      cache_(turtle.Directions()) {
  cache_.TakeFrom(nullptr);
}

Scout::Handle& Scout::Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Finish();
    scout_ = other.scout_;
    turtle_ = other.turtle_;
    other.scout_ = nullptr;
  }
  return *this;
}

void Scout::Handle::Finish() {
  if (scout_ == nullptr) return;
  Scout::Finish(scout_, *turtle_);
  scout_ = nullptr;
}

Scout::Handle Scout::Start(const Seed& seed, int depth, Turtle& turtle, Memory& memory) {
  if (turtle.Level() != 0 || depth < 1) return Handle();
  // Memory gives malloc's alignment, less than the feed's lines ask for.
  void* const room = memory.Allocate(sizeof(Scout) + alignof(Scout) - 1);
  if (room == nullptr) return Handle();
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(room);
  void* const place =
      static_cast<char*>(room) + (alignof(Scout) - at % alignof(Scout)) % alignof(Scout);
  Scout* const s = new (place) Scout(seed, depth, turtle, memory);
  s->room_ = room;
  s->cursors_ = static_cast<std::uint16_t*>(
      memory.Allocate(static_cast<std::size_t>(depth) * sizeof(std::uint16_t)));
  if (s->cursors_ != nullptr) s->thread_ = StartThread(Run, s, "arbolith-ahead");
  if (s->thread_ == nullptr) {
    memory.Release(s->cursors_);
    s->~Scout();
    memory.Release(room);
    return Handle();
  }
  turtle.TakeFrom(&s->feed_);
  return Handle(s, &turtle);
}

// The thread uses the feed and the cursors until it is joined, so nothing is released earlier;
// memory_ and room_ are read out before the destructor ends the members.
void Scout::Finish(Scout* scout, Turtle& turtle) {
  turtle.TakeFrom(nullptr);
  scout->feed_.Stop();
  JoinThread(scout->thread_);
  Memory& memory = scout->memory_;
  void* const room = scout->room_;
  memory.Release(scout->cursors_);
  scout->~Scout();
  memory.Release(room);
}

void Scout::Run(void* scout) {
  Scout* const s = static_cast<Scout*>(scout);
  s->Walk();
  s->feed_.Publish();
  s->walked_.store(true, std::memory_order_release);
}

// What the walk ahead does for each command (walk.h): the turtle's own
// arithmetic on the heading, and nothing else.
struct Scout::Ahead {
  Scout& s;
  const char* text;
  Heading h;
  int level = 0;  // headings saved
  std::uint64_t drawn = 0;
  std::uint64_t missed_before = 0;  // the feed's count of misses at the window's start

  bool Steer(Stretch& stretch, int pos) {
    if (level + stretch.nesting > kNesting) return false;
    h = Steered(stretch, text, pos, h, s.xzanglen_, s.yzanglen_);
    return true;
  }
  // False where the walk gives up.
  bool Draw() {
    if (!s.cache_.LookAhead(h, s.feed_)) return false;
    if ((++drawn & (kWindow - 1)) == 0) {
      // A plant that meets few new headings gains less than this
      // thread costs the others.
      const std::uint64_t met = s.feed_.Met();
      if (met - missed_before < kFewest || s.feed_.Stopping()) return false;
      missed_before = met;
    }
    return true;
  }
  bool Proceed() { return false; }
  void Turn(char c) { h.Turn(c, s.xzanglen_, s.yzanglen_); }
  bool Save() {
    if (level == kNesting) return false;  // deeper than it follows
    s.saved_[level++] = h;
    return true;
  }
  void Restore() {
    if (level > 0) h = s.saved_[--level];
  }
  void Modify(char c, char argument) { h.Scale(c, Turtle::Tenths(argument)); }
  void Echo(const char*, std::size_t) {}
  void Put(char) {}
  void Write(const char*) {}
};

namespace {

// The parked cursors, depth of them.
struct Parked {
  std::uint16_t* at;
  int pending = 0;
  void Push(std::uint16_t pos) { at[pending++] = pos; }
  std::uint16_t Pop() { return at[--pending]; }
};

}  // namespace

// The interpreter's walk from level 1.
void Scout::Walk() {
  PlanStretches(seed_, stretches_);
  Ahead steps{*this, seed_.Text(), start_};
  Parked parked{cursors_};
  WalkSeed(seed_.Text(), seed_.Length(), stretches_, 1, depth_, parked, steps);
}

}  // namespace arbolith
