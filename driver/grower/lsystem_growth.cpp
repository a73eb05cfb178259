#include "driver/grower/lsystem_growth.h"

#include <optional>

#include "driver/grower/lsystem_walk.h"
#include "model/module_stream.h"

namespace arbolith {
namespace {

// Every module to two sinks in turn.
class ModulePair final : public ModuleSink {
 public:
  ModulePair(ModuleSink& first, ModuleSink& second) : first_(first), second_(second) {}
  void PutModule(const Module& m) override {
    first_.PutModule(m);
    second_.PutModule(m);
  }
  void PutLetters(const char* letters, std::size_t n) override {
    first_.PutLetters(letters, n);
    second_.PutLetters(letters, n);
  }

 private:
  ModuleSink& first_;
  ModuleSink& second_;
};

// A turtle that had no room for a branch's state ends the walk, and so
// does the face's own watch. Drawing: the turtle, or its drawing thread,
// which knows at once where the turtle starved.
template <class Drawing>
class StarvedWatch final : public GrowthWatch {
 public:
  StarvedWatch(const Drawing& drawing, GrowthWatch* watch) : drawing_(drawing), watch_(watch) {}
  bool Proceed(std::uint64_t drawn) override {
    if (drawing_.Starved()) return false;
    return watch_ == nullptr || watch_->Proceed(drawn);
  }

 private:
  const Drawing& drawing_;
  GrowthWatch* watch_;
};

// The walk into the echo, when there is one, then the drawing.
template <class Drawing>
Walked Walk(const LSystem& system, int steps, std::uint64_t random_seed, Drawing& drawing,
            ModuleSink* echo, Memory& memory, GrowthWatch* watch) {
  ModulePair both(echo != nullptr ? *echo : drawing, drawing);
  ModuleSink& sinks = echo != nullptr ? static_cast<ModuleSink&>(both) : drawing;
  StarvedWatch<Drawing> starved(drawing, watch);
  LSystemWalk walk(system, steps, random_seed, sinks, memory, &starved);
  if (!walk.Reserve()) return Walked::kStarved;
  walk.Walk();
  return walk.Stopped() ? Walked::kStopped : Walked::kWhole;
}

}  // namespace

bool ReadWholeNumber(const char* text, unsigned long long most, unsigned long long* value) {
  if (*text == '\0') return false;
  unsigned long long v = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const unsigned d = static_cast<unsigned>(*c - '0');
    if (v > (most - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

BookTurtleSettings TurtleSettingsOf(const LSystem& system) {
  BookTurtleSettings s;
  s.has_delta = system.has_delta;
  s.delta = system.delta;
  s.has_tropism = system.has_tropism;
  for (int k = 0; k < 3; ++k) s.tropism[k] = system.tropism[k];
  s.elasticity = system.elasticity;
  if (system.has_width_scale) s.width_scale = system.width_scale;
  return s;
}

std::uint64_t MostForMeshes(const WordForecast& f, Format format, const MeshOptions& mesh) {
  return MostFitting(format, f.segments, mesh);
}

Walked GrowLSystem(const LSystem& system, int steps, std::uint64_t random_seed,
                   SegmentSink& segments, ShapeSink* shapes, ModuleSink* echo, Memory& memory,
                   GrowthWatch* watch, bool split) {
  BookTurtle turtle(TurtleSettingsOf(system), segments, shapes, memory);
  // The drawing on a thread of its own when asked for, and where a thread
  // and its buffers are refused, here, as without it.
  std::optional<BookTurtleThread> drawing;
  if (split) drawing.emplace(turtle, memory);
  Walked walked;
  if (drawing && drawing->Ready()) {
    walked = Walk(system, steps, random_seed, *drawing, echo, memory, watch);
    drawing->Finish();
  } else {
    walked = Walk(system, steps, random_seed, turtle, echo, memory, watch);
  }
  if (turtle.Starved()) return Walked::kStarved;
  return walked;
}

}  // namespace arbolith
