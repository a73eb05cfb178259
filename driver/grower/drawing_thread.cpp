#include "driver/grower/drawing_thread.h"

#include <new>

namespace arbolith {

DrawingThread::DrawingThread(const Seed& seed, Turtle& turtle, Memory& memory)
    // The stream has no room until the crew gives it a buffer.
    : seed_(seed), turtle_(turtle), memory_(memory), ops_(nullptr, 0, HandOn, this) {
  PlanStretches(seed_, stretches_);
}

DrawingThread::Handle& DrawingThread::Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    Finish();
    drawing_ = other.drawing_;
    other.drawing_ = nullptr;
  }
  return *this;
}

void DrawingThread::Handle::Finish() {
  if (drawing_ == nullptr) return;
  DrawingThread::Finish(drawing_);
  drawing_ = nullptr;
}

DrawingThread::Handle DrawingThread::Start(const Seed& seed, Turtle& turtle, Memory& memory,
                                           std::size_t buffer) {
  if (buffer < 2) return Handle();
  void* const room = memory.Allocate(sizeof(DrawingThread));
  if (room == nullptr) return Handle();
  DrawingThread* const d = new (room) DrawingThread(seed, turtle, memory);
  d->crew_ = Crew::Start(1, 3, buffer, memory, Draw, d, "arbolith-draw");
  if (!d->crew_.Started()) {
    d->~DrawingThread();
    memory.Release(room);
    return Handle();
  }
  d->ops_ = DrawOps(d->crew_.Take(), buffer, HandOn, d);
  return Handle(d);
}

void DrawingThread::Finish(DrawingThread* drawing) {
  const DrawOps& ops = drawing->ops_;
  if (ops.HeldBytes() > 0) drawing->crew_.Give(ops.Held(), ops.HeldBytes());
  drawing->crew_.Finish();
  Memory& memory = drawing->memory_;
  drawing->~DrawingThread();
  memory.Release(drawing);
}

char* DrawingThread::HandOn(void* drawing, char* bytes, std::size_t n) {
  DrawingThread* const d = static_cast<DrawingThread*>(drawing);
  d->crew_.Give(bytes, n);
  ++d->handed_;
  return d->crew_.Take();
}

void DrawingThread::Draw(void* drawing, unsigned, char* bytes, std::size_t n, Crew::Turn&) {
  DrawingThread* const d = static_cast<DrawingThread*>(drawing);
  OnTurtle to{d->turtle_, d->stretches_, d->seed_.Text()};
  DecodeDrawOps(bytes, n, to);
  // Releases the turtle's state to a walk that settles.
  {
    std::lock_guard<std::mutex> hold(d->drawn_lock_);
    ++d->drawn_;
  }
  d->drawn_changed_.notify_one();
}

void DrawingThread::Settle() {
  ops_.HandOnHeld();
  // Rare (a branch stack about to grow), and at most the buffers going
  // round are left to draw, but their segments' sink may be held up.
  std::unique_lock<std::mutex> hold(drawn_lock_);
  drawn_changed_.wait(hold, [this] { return drawn_ == handed_; });
}

}  // namespace arbolith
