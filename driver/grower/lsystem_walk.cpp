#include "driver/grower/lsystem_walk.h"

#include <cstring>

namespace arbolith {
namespace {

std::uint64_t SplitMix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr std::uint32_t kAskEveryModules = 1 << 16;

}  // namespace

double ChoiceOf(std::uint64_t random_seed, std::uint64_t step, std::uint64_t index) {
  const std::uint64_t z = SplitMix(SplitMix(SplitMix(random_seed) ^ step) ^ index);
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

LSystemWalk::LSystemWalk(const LSystem& system, int steps, std::uint64_t random_seed,
                         ModuleSink& sink, Memory& memory, GrowthWatch* watch)
    : system_(system),
      steps_(steps),
      random_seed_(random_seed),
      sink_(sink),
      memory_(memory),
      watch_(watch) {}

LSystemWalk::~LSystemWalk() {
  memory_.Release(frames_);
  memory_.Release(counters_);
}

bool LSystemWalk::Reserve() {
  const std::size_t n = static_cast<std::size_t>(steps_ > 0 ? steps_ : 1);
  frames_ = static_cast<Frame*>(memory_.Allocate(n * sizeof(Frame)));
  if (frames_ == nullptr) return false;
  if (system_.stochastic) {
    // The modules met at each step, then the tree of those kept.
    const std::size_t words = 2 * n + 1;
    counters_ = static_cast<std::uint64_t*>(memory_.Allocate(words * sizeof(std::uint64_t)));
    if (counters_ == nullptr) return false;
    std::memset(counters_, 0, words * sizeof(std::uint64_t));
    kept_ = counters_ + n;
  }
  return true;
}

const Production* LSystemWalk::Choose(const Rule& rule, int step, std::uint64_t index) const {
  const double u = ChoiceOf(random_seed_, static_cast<std::uint64_t>(step), index);
  std::size_t i = 0;
  while (i + 1 < rule.choices.size() && !(u < rule.thresholds[i])) ++i;
  return &rule.choices[i];
}

bool LSystemWalk::Ask() {
  since_asked_ = 0;
  if (watch_->Proceed(drawn_)) return true;
  stopped_ = true;
  return false;
}

bool LSystemWalk::Put(const Module& m) {
  sink_.PutModule(m);
  if (watch_ != nullptr && m.letter == 'F' && ++drawn_ % GrowthWatch::kEvery == 0) return Ask();
  return true;
}

void LSystemWalk::Keep(int from) {
  if (counters_ == nullptr || from >= steps_) return;
  const std::size_t n = static_cast<std::size_t>(steps_);
  for (std::size_t i = static_cast<std::size_t>(from) + 1; i <= n; i += i & (~i + 1)) ++kept_[i];
}

std::uint64_t LSystemWalk::IndexAt(int step) {
  std::uint64_t index = counters_[step]++;
  for (std::size_t i = static_cast<std::size_t>(step) + 1; i > 0; i -= i & (~i + 1)) index += kept_[i];
  return index;
}

bool LSystemWalk::Visit(const Module& m, int step) {
  // Counted here, not where modules are handed on: a word whose modules
  // are erased at the last steps hands on nothing for as long as its tree
  // takes to walk.
  if (watch_ != nullptr && ++since_asked_ == kAskEveryModules && !Ask()) return false;
  if (step == steps_) return Put(m);
  const Rules& rules = system_.RulesOf(m.letter, m.count);
  if (rules.count == 0) {
    Keep(step);
    return Put(m);
  }
  const std::uint64_t index = counters_ != nullptr ? IndexAt(step) : 0;
  const Production* chosen = nullptr;
  for (std::uint32_t r = rules.first; r < rules.first + rules.count; ++r) {
    const Rule& rule = system_.rules[r];
    if (!rule.condition.Empty() && !Holds(rule.condition.Evaluate(m.parameters))) continue;
    chosen = rule.choices.size() == 1 ? &rule.choices[0] : Choose(rule, step, index);
    break;
  }
  if (chosen == nullptr) {
    // No condition holds, nor will one: a condition reads the module's
    // parameters alone, which keeping it leaves as they are. So it is
    // kept to the last step at once, not tried again at each.
    Keep(step + 1);
    return Put(m);
  }
  if (chosen->successor.empty()) return true;  // erased
  // Invariant: a frame a step at most, since each frame's step is one
  // more than the one below it.
  Frame& f = frames_[depth_++];
  f.next = chosen->successor.data();
  f.end = f.next + chosen->successor.size();
  f.step = step + 1;
  std::memcpy(f.parameters, m.parameters, m.count * sizeof(double));
  return true;
}

void LSystemWalk::Walk() {
  for (const Module& a : system_.axiom) {
    if (!Visit(a, 0)) return;
    while (depth_ > 0) {
      Frame& f = frames_[depth_ - 1];
      if (f.next == f.end) {
        --depth_;
        continue;
      }
      const ModuleTemplate& t = *f.next++;
      Module m;
      m.letter = t.letter;
      m.count = t.count;
      for (unsigned k = 0; k < t.count; ++k) m.parameters[k] = t.parameters[k].Evaluate(f.parameters);
      if (!Visit(m, f.step)) return;
    }
  }
}

}  // namespace arbolith
