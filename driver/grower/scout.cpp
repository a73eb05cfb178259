/*
 * Walks the seed on a second thread, tracking only the heading, and hands each heading about to be
 * drawn to a direction cache, together with the feed the turtle takes from. Start builds the scout
 * and launches Run, which calls Walk; Finish must follow each successful Start, once the drawing
 * is over. Walk has to make the interpreter's moves in the interpreter's order, so a change to one
 * belongs in the other.
 */
#include "driver/grower/scout.h"

#include <algorithm>
#include <cstdint>
#include <new>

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

Scout* Scout::Start(const Seed& seed, int depth, Turtle& turtle, Memory& memory) {
  if (turtle.Level() != 0 || depth < 1) return nullptr;
  // Memory gives malloc's alignment, less than the feed's lines ask for.
  void* const room = memory.Allocate(sizeof(Scout) + alignof(Scout) - 1);
  if (room == nullptr) return nullptr;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(room);
  // Pads to the next aligned address: with an alignment of 64, a block at 16 past a multiple moves
  // up 48, and one already aligned moves 0.
  void* const place =
      static_cast<char*>(room) + (alignof(Scout) - at % alignof(Scout)) % alignof(Scout);
  Scout* const s = new (place) Scout(seed, depth, turtle, memory);
  s->room_ = room;
  s->cursors_ = static_cast<std::uint16_t*>(
      memory.Allocate(static_cast<std::size_t>(depth) * sizeof(std::uint16_t)));
  if (s->cursors_ != nullptr) s->thread_ = StartThread(Run, s, "arbolith-ahead");
  // thread_ is still null when the cursors were refused, so one test covers both refusals.
  if (s->thread_ == nullptr) {
    memory.Release(s->cursors_);
    s->~Scout();
    memory.Release(room);
    return nullptr;
  }
  turtle.TakeFrom(&s->feed_);
  return s;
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

// The interpreter's walk (Interpreter::GrowPlant from level 1), with the
// turtle's own arithmetic on the heading, and nothing else.
void Scout::Walk() {
  PlanStretches(seed_, stretches_);
  const char* const text = seed_.Text();
  const int length = seed_.Length();
  const int top = 1;
  int deep = top;
  int pos = 0;
  int pending = 0;  // cursors parked
  int level = 0;    // headings saved
  Heading h = start_;
  std::uint64_t drawn = 0;
  std::uint64_t missed_before = 0;  // the feed's count of misses at the window's start
  for (;;) {
    const char command = text[pos];
    const Stretch& stretch = stretches_[static_cast<std::size_t>(pos)];
    // At level 4095 a stretch nested 2 deep is refused; its commands are then taken singly and the
    // second "[" ends the walk.
    if (stretch.end != 0 && level + stretch.nesting <= kNesting) {
      h = Steered(stretches_[static_cast<std::size_t>(pos)], text, pos, h, xzanglen_, yzanglen_);
      pos = stretch.end - 1;
    } else {
      switch (command) {
        case 'd':
          if (deep < depth_) {
            // At most depth_ - 1 cursors are parked, within the depth_ allocated.
            cursors_[pending++] = static_cast<std::uint16_t>(pos);
            ++deep;
            pos = 0;
            continue;
          }
          if (!cache_.LookAhead(h, feed_)) return;
          if ((++drawn & (kWindow - 1)) == 0) {
            // A plant that meets few new headings gains less than this
            // thread costs the others.
            const std::uint64_t met = feed_.Met();
            if (met - missed_before < kFewest || feed_.Stopping()) return;
            missed_before = met;
          }
          break;
        case 'i':
          h.yzarc = h.yzarc - yzanglen_;
          break;
        case 'o':
          h.yzarc = h.yzarc + yzanglen_;
          break;
        case 'l':
          h.xzarc = h.xzarc + xzanglen_;
          break;
        case 'r':
          h.xzarc = h.xzarc - xzanglen_;
          break;
        case '[':
          if (level == kNesting) return;  // deeper than it follows
          saved_[level++] = h;
          break;
        case ']':
          if (level > 0) h = saved_[--level];
          break;
        default:
          // L and R only have their argument skipped, as they leave the heading alone.
          if (IsModifier(command)) {
            // The argument is the next character, the terminator at the
            // seed's end, as the interpreter reads it.
            const char argument = pos + 1 < length ? text[pos + 1] : '\0';
            const float v = static_cast<float>(static_cast<signed char>(argument) - '0');
            if (command == 'X') h.xzarc = ExtScaleByTenths(h.xzarc, v);
            if (command == 'Y') h.yzarc = ExtScaleByTenths(h.yzarc, v);
            ++pos;
          }
          break;
      }
    }
    ++pos;
    // A "d" that ends the seed lets several levels close in one pass.
    while (pos >= length) {
      if (deep == top) return;
      --deep;
      pos = cursors_[--pending] + 1;
    }
  }
}

}  // namespace arbolith
