// The growth interpreter: walks the seed level by level (walk.h), steering
// the turtle and echoing every command once it has been carried out; or
// hands the turtle's commands to a drawing thread that carries them out
// (drawing_thread.h), with the same echo.
#ifndef ARBOLITH_DRIVER_GROWER_INTERPRETER_H
#define ARBOLITH_DRIVER_GROWER_INTERPRETER_H

#include <cstddef>
#include <cstdint>

#include "driver/grower/drawing_thread.h"
#include "driver/grower/echo.h"
#include "driver/grower/growth_watch.h"
#include "driver/grower/seed.h"
#include "driver/grower/steering.h"
#include "model/stack.h"
#include "model/turtle.h"
#include "platform/memory.h"

namespace arbolith {

class Interpreter {
 public:
  // depth: the deepest growth level, as typed. watch, when given, is asked
  // every GrowthWatch::kEvery segments whether to go on.
  Interpreter(Seed& seed, Turtle& turtle, Echo& echo, int depth, Memory& memory = HeapMemory(),
              GrowthWatch* watch = nullptr)
      : seed_(seed),
        turtle_(turtle),
        echo_(echo),
        depth_(depth),
        cursors_(memory, kNoLimit),
        watch_(watch) {}

  // Room for the parked cursors of every level; false when it was refused.
  // A depth below 1 needs none.
  bool Reserve();

  // Interprets the whole seed once at growth level deep, every "d" below
  // the depth standing for the whole seed one level deeper. The caller
  // guarantees Reserve() succeeded. The walk ends early, after a whole
  // segment and its echo, when the watch says to stop, and at a "[" whose
  // save the branch stack has no room for (see Starved()).
  void GrowPlant(int deep);
  // The same walk, with the same echo and the same ends, each command of
  // the turtle handed to drawing, which was started on this interpreter's
  // seed and turtle; drawn once drawing is finished.
  void GrowPlant(int deep, DrawingThread& drawing);
  // True once a walk ended because the branch stack could not grow: the
  // segments drawn until then are the plant's own, the rest are missing.
  bool Starved() const { return starved_; }

 private:
  static constexpr std::size_t kNoLimit = ~std::size_t{0};
  struct Shared;
  struct OnTurtle;
  struct OnDrawing;
  template <class Steps>
  void Walk(int deep, Steps& steps);

  Seed& seed_;
  Turtle& turtle_;
  Echo& echo_;
  int depth_;
  // The cursor of each pending "d", one per level above the current one.
  Stack<std::uint16_t> cursors_;
  GrowthWatch* watch_;
  std::uint64_t drawn_ = 0;                         // segments so far
  bool stopped_ = false;                            // the watch said to stop
  bool starved_ = false;                            // a save was refused
  Stretches stretches_;
};

}  // namespace arbolith

#endif
