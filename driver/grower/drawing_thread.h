// The drawing split off the walk: the walk (with the echo, the levels, the
// watch) runs on the caller's thread and hands the turtle's commands on as
// a stream (draw_ops.h), and a thread of its own carries them out on the
// turtle: the headings' directions, the end points, the segments into the
// turtle's sink. The walk's dependent chain and the drawing's each take a
// processor, and the bytes are those of one thread, since the turtle sees
// the same commands in the same order.
#ifndef ARBOLITH_DRIVER_GROWER_DRAWING_THREAD_H
#define ARBOLITH_DRIVER_GROWER_DRAWING_THREAD_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "driver/grower/draw_ops.h"
#include "driver/grower/seed.h"
#include "driver/grower/steering.h"
#include "model/turtle.h"
#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

class DrawingThread {
 public:
  static constexpr std::size_t kBuffer = 32 * 1024;  // bytes of commands handed on at a time

  // Owns a started drawing thread: moved, never copied; destroyed or
  // finished, it hands on what is held, waits until every command is
  // carried out, ends the thread and frees it.
  class Handle {
   public:
    // None: Started() is false.
    Handle() = default;
    Handle(Handle&& other) noexcept : drawing_(other.drawing_) { other.drawing_ = nullptr; }
    Handle& operator=(Handle&& other) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Finish(); }

    bool Started() const { return drawing_ != nullptr; }
    // Precondition: Started().
    DrawingThread& operator*() const { return *drawing_; }
    DrawingThread* operator->() const { return drawing_; }
    // The turtle is the caller's again. Not started from then on; nothing
    // when not started.
    void Finish();

   private:
    friend class DrawingThread;
    explicit Handle(DrawingThread* drawing) : drawing_(drawing) {}
    DrawingThread* drawing_ = nullptr;  // null: not started
  };

  // For a walk of seed on turtle: from now until the handle is finished the
  // turtle is the thread's, but while Settled() holds. buffer: bytes a
  // buffer holds (2 or more). Not started, turtle untouched, when memory
  // or the thread was refused.
  static Handle Start(const Seed& seed, Turtle& turtle, Memory& memory,
                      std::size_t buffer = kBuffer);

  // The walk's side: the stream the commands are written into.
  DrawOps& Ops() { return ops_; }
  // Hands on what is held and waits until the thread has carried out
  // every command: the turtle is then the caller's until the next command
  // is handed on (at the latest at Finish()).
  void Settle();

 private:
  DrawingThread(const Seed& seed, Turtle& turtle, Memory& memory);
  static void Finish(DrawingThread* drawing);
  static char* HandOn(void* drawing, char* bytes, std::size_t n);
  static void Draw(void* drawing, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn);

  // Carries the commands out on the turtle, on the thread.
  struct OnTurtle {
    Turtle& turtle;
    Stretches& stretches;
    const char* text;
    void Draw() { turtle.Draw(); }
    void Turn(char c) { turtle.Turn(c); }
    // The walk has made sure that it needs no allocation.
    void Save() { turtle.SaveState(); }
    void Restore() { turtle.RestoreState(); }
    void Modify(char c, char argument) { turtle.Modify(c, argument); }
    void Steer(int pos) {
      turtle.SetHeading(Steered(stretches[static_cast<std::size_t>(pos)], text, pos,
                                turtle.State().heading, turtle.XzStep(), turtle.YzStep()));
    }
  };

  Seed seed_;
  Turtle& turtle_;
  Memory& memory_;
  // Of one: takes the commands to the thread, three buffers going round;
  // finished in Finish(), before the members its work reads.
  Crew crew_;
  DrawOps ops_;
  std::uint64_t handed_ = 0;  // buffers handed on
  // A settling walk sleeps on these until the thread is done: the drawing
  // may be held up for as long as its sink's reader likes.
  std::mutex drawn_lock_;
  std::condition_variable drawn_changed_;
  std::uint64_t drawn_ = 0;  // buffers carried out; guarded by drawn_lock_
  // The thread's own: the seed's stretches as planned, with the outcomes
  // it keeps; the walk steers by a table of its own.
  Stretches stretches_;
};

}  // namespace arbolith

#endif
