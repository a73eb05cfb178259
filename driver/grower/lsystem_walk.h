// The growth of an L-system's word of step n without the word in memory:
// a depth-first walk over (step, module) that expands each module of step
// k < n by its production and hands each module of step n, in the word's
// order, to a ModuleSink. It keeps one frame a step (the successor being
// walked and the parameters of its predecessor), never the word, so its
// memory does not grow with the plant.
//
// A stochastic choice depends on the random seed, the step and the
// module's index in that step's word alone, and the walk meets each
// step's modules left to right, so it counts them: the word of step k is
// the same whatever n the run grows to, and on every machine.
//
// A word that never carries a parameter, grown by plain productions (no
// condition, no choice), is walked over letters alone: each successor is a
// string, and what reaches step n goes to the sink a run of letters at a
// time (ModuleSink::PutLetters), the same modules in the same order.
#ifndef ARBOLITH_DRIVER_GROWER_LSYSTEM_WALK_H
#define ARBOLITH_DRIVER_GROWER_LSYSTEM_WALK_H

#include <cstdint>

#include "driver/grower/growth_watch.h"
#include "driver/grower/lsystem.h"
#include "model/module.h"
#include "platform/memory.h"

namespace arbolith {

// The random seed a run takes without --random-seed.
constexpr std::uint64_t kDefaultRandomSeed = 1;

// The number in [0, 1) that chooses the production of the module at index
// of the word of step: the top 53 bits of the SplitMix64 finaliser applied
// three times, to the seed, then to that xor the step, then to that xor the
// index, each time after adding 0x9e3779b97f4a7c15; times 2^-53.
double ChoiceOf(std::uint64_t random_seed, std::uint64_t step, std::uint64_t index);

class LSystemWalk {
 public:
  // True when the walk of system goes over letters alone (see above):
  // no module of it ever carries a parameter, and its productions are
  // plain.
  static bool ByLetters(const LSystem& system);

  // steps: n, 0 to kMostSteps. watch, when given, is asked every
  // GrowthWatch::kEvery segments (modules "F" handed on), and every 65,536
  // modules walked (handed on, rewritten or erased), whether to go on.
  LSystemWalk(const LSystem& system, int steps, std::uint64_t random_seed, ModuleSink& sink,
              Memory& memory = HeapMemory(), GrowthWatch* watch = nullptr);
  ~LSystemWalk();
  LSystemWalk(const LSystemWalk&) = delete;
  LSystemWalk& operator=(const LSystemWalk&) = delete;

  // Walks module by module even where the letters' walk would serve: the
  // plain computation that walk is checked against. Before Reserve().
  void ByModules() { by_modules_ = true; }
  // Room for a frame a step, and a counter a step for a stochastic system
  // (for the letters' walk, the successors' letters); false when refused.
  bool Reserve();
  // Hands the whole word of step n to the sink, or its start up to a stop
  // the watch asked for, which comes after a whole "F". Precondition:
  // Reserve() succeeded.
  void Walk();
  bool Stopped() const { return stopped_; }
  std::uint64_t Drawn() const { return drawn_; }  // modules "F" handed on

 private:
  struct Frame {
    const ModuleTemplate* next;  // the successor's module to walk next
    const ModuleTemplate* end;
    int step;  // of the successor's modules
    double parameters[kMostParameters];  // of the predecessor
  };

  // Walks module m of step; false when the watch said to stop.
  bool Visit(const Module& m, int step);
  bool Put(const Module& m);
  bool Ask();  // the watch: false, and stopped_, when it says to stop

  // The letters' walk, for a system walked ByLetters().
  struct LetterFrame {
    const char* next;  // the successor's letter to walk next
    const char* end;
    int step;  // of the successor's letters
  };
  // What a letter becomes at the next step.
  struct Successor {
    const char* letters;  // null: none, the letter is kept
    std::uint32_t length;  // 0 with letters: erased
  };
  bool ReserveLetters();
  void WalkLetters();
  // Letters of step n to the sink, the watch asked as Put would ask it
  // after the last of a kEvery segments; false when it said to stop.
  bool PutRun(const char* letters, std::size_t n);
  // Letters of step n gathered into one run, sent once the next would not
  // fit: a successor or a kept run is a few letters, and each run costs the
  // sinks a call and the watch a count.
  bool Gather(const char* letters, std::size_t n);
  bool SendGathered();
  // n more modules walked; false when the watch, asked every 65,536, said
  // to stop.
  bool Walked(std::size_t n);
  static constexpr std::size_t kGathered = 4096;
  const Production* Choose(const Rule& rule, int step, std::uint64_t index) const;
  // For a stochastic system: a module kept as it is from step from to the
  // last, counted in each of those words; and the index in the word of
  // step of the module met there now, counted. Each costs the logarithm of
  // the steps, not their number: a word that keeps many modules over many
  // steps would otherwise take their product.
  void Keep(int from);
  std::uint64_t IndexAt(int step);

  const LSystem& system_;
  int steps_;
  std::uint64_t random_seed_;
  ModuleSink& sink_;
  Memory& memory_;
  GrowthWatch* watch_;
  Frame* frames_ = nullptr;  // steps_ of them
  int depth_ = 0;            // frames in use
  // For a stochastic system: the modules of each step's word met so far
  // and rewritten or erased there, steps_ of them; and a Fenwick tree of
  // those kept as they are, by the step they were kept from (kept_[1] to
  // kept_[steps_], in the same block): the index at step k is the first
  // count plus the kept from steps 0 to k.
  std::uint64_t* counters_ = nullptr;
  std::uint64_t* kept_ = nullptr;
  std::uint64_t drawn_ = 0;
  std::uint32_t since_asked_ = 0;  // modules walked since the watch was asked
  bool stopped_ = false;
  bool by_modules_ = false;
  bool by_letters_ = false;             // Reserve() chose the letters' walk
  LetterFrame* letter_frames_ = nullptr;  // steps_ of them, at least one
  char* letters_ = nullptr;             // the axiom's, then every successor's
  Successor successors_[256];           // by the letter's byte
  char gathered_[kGathered];            // letters of step n not yet sent
  std::size_t gathered_count_ = 0;
};

}  // namespace arbolith

#endif
