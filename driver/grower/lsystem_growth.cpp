#include "driver/grower/lsystem_growth.h"

#include "driver/grower/lsystem_walk.h"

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
// does the face's own watch.
class StarvedWatch final : public GrowthWatch {
 public:
  StarvedWatch(const BookTurtle& turtle, GrowthWatch* watch) : turtle_(turtle), watch_(watch) {}
  bool Proceed(std::uint64_t drawn) override {
    if (turtle_.Starved()) return false;
    return watch_ == nullptr || watch_->Proceed(drawn);
  }

 private:
  const BookTurtle& turtle_;
  GrowthWatch* watch_;
};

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
  return s;
}

std::uint64_t MostForMeshes(const WordForecast& f, Format format, const MeshOptions& mesh) {
  return MostFitting(format, f.segments, mesh);
}

Walked GrowLSystem(const LSystem& system, int steps, std::uint64_t random_seed,
                   SegmentSink& segments, ShapeSink* shapes, ModuleSink* echo, Memory& memory,
                   GrowthWatch* watch) {
  BookTurtle turtle(TurtleSettingsOf(system), segments, shapes, memory);
  ModulePair both(echo != nullptr ? *echo : turtle, turtle);
  ModuleSink& sinks = echo != nullptr ? static_cast<ModuleSink&>(both) : turtle;
  StarvedWatch starved(turtle, watch);
  LSystemWalk walk(system, steps, random_seed, sinks, memory, &starved);
  if (!walk.Reserve()) return Walked::kStarved;
  walk.Walk();
  if (turtle.Starved()) return Walked::kStarved;
  return walk.Stopped() ? Walked::kStopped : Walked::kWhole;
}

}  // namespace arbolith
