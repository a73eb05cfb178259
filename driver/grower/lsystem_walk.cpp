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
  memory_.Release(letter_frames_);
  memory_.Release(letters_);
}

bool LSystemWalk::ByLetters(const LSystem& system) {
  if (system.stochastic || system.conditional) return false;
  for (const Module& a : system.axiom) {
    if (a.count != 0) return false;
  }
  for (const Rule& rule : system.rules) {
    for (const Production& p : rule.choices) {
      for (const ModuleTemplate& t : p.successor) {
        if (t.count != 0) return false;
      }
    }
  }
  return true;
}

bool LSystemWalk::ReserveLetters() {
  const std::size_t n = static_cast<std::size_t>(steps_ > 0 ? steps_ : 1);
  letter_frames_ = static_cast<LetterFrame*>(memory_.Allocate(n * sizeof(LetterFrame)));
  if (letter_frames_ == nullptr) return false;
  std::size_t length = system_.axiom.size();
  for (unsigned c = 0; c < 256; ++c) {
    const Rules& rules = system_.RulesOf(static_cast<char>(c), 0);
    if (rules.count > 0) length += system_.rules[rules.first].choices[0].successor.size();
  }
  letters_ = static_cast<char*>(memory_.Allocate(length > 0 ? length : 1));
  if (letters_ == nullptr) return false;
  char* at = letters_;
  for (const Module& a : system_.axiom) *at++ = a.letter;
  for (unsigned c = 0; c < 256; ++c) {
    const Rules& rules = system_.RulesOf(static_cast<char>(c), 0);
    successors_[c] = Successor{nullptr, 0};
    if (rules.count == 0) continue;
    // Without conditions the first rule is the one used, and without
    // choices its one production.
    const std::vector<ModuleTemplate>& successor = system_.rules[rules.first].choices[0].successor;
    successors_[c] = Successor{at, static_cast<std::uint32_t>(successor.size())};
    for (const ModuleTemplate& t : successor) *at++ = t.letter;
  }
  return true;
}

bool LSystemWalk::Reserve() {
  if (!by_modules_ && ByLetters(system_)) {
    by_letters_ = true;
    return ReserveLetters();
  }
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

bool LSystemWalk::PutRun(const char* letters, std::size_t n) {
  // A long run in pieces, so that a watch is asked at least every
  // kEvery segments, as module by module.
  constexpr std::size_t kPiece = GrowthWatch::kEvery;
  while (n > kPiece) {
    if (!PutRun(letters, kPiece)) return false;
    letters += kPiece;
    n -= kPiece;
  }
  sink_.PutLetters(letters, n);
  if (watch_ == nullptr) return true;
  std::uint64_t drawn = 0;
  for (std::size_t i = 0; i < n; ++i) drawn += letters[i] == 'F';
  const std::uint64_t before = drawn_;
  drawn_ += drawn;
  if (drawn_ / GrowthWatch::kEvery == before / GrowthWatch::kEvery) return true;
  return Ask();
}

bool LSystemWalk::Walked(std::size_t n) {
  if (watch_ == nullptr) return true;
  since_asked_ += static_cast<std::uint32_t>(n);
  return since_asked_ < kAskEveryModules || Ask();
}

bool LSystemWalk::Gather(const char* letters, std::size_t n) {
  if (n > kGathered - gathered_count_) {
    if (!SendGathered()) return false;
    if (n > kGathered) return PutRun(letters, n);
  }
  std::memcpy(gathered_ + gathered_count_, letters, n);
  gathered_count_ += n;
  return true;
}

bool LSystemWalk::SendGathered() {
  const std::size_t n = gathered_count_;
  gathered_count_ = 0;
  return PutRun(gathered_, n);
}

void LSystemWalk::WalkLetters() {
  // Invariant: each frame's step is one more than the one below it, and
  // none is pushed for step n, so there are steps_ at most (one for n = 0).
  LetterFrame* const frames = letter_frames_;
  int depth = 0;
  frames[depth++] = LetterFrame{letters_, letters_ + system_.axiom.size(), 0};
  while (depth > 0) {
    LetterFrame& f = frames[depth - 1];
    if (f.next == f.end) {
      --depth;
      continue;
    }
    if (f.step == steps_) {  // the axiom, at n = 0
      const std::size_t n = static_cast<std::size_t>(f.end - f.next);
      if (!Walked(n) || !Gather(f.next, n)) return;
      f.next = f.end;
      continue;
    }
    // Letters kept as they are reach step n unchanged, a run at a time.
    const char* const run = f.next;
    while (f.next != f.end && successors_[static_cast<unsigned char>(*f.next)].letters == nullptr) {
      ++f.next;
    }
    if (f.next != run) {
      const std::size_t n = static_cast<std::size_t>(f.next - run);
      if (!Walked(n) || !Gather(run, n)) return;
      continue;
    }
    // Counted as walked, as the modules' walk counts them, whether they
    // are rewritten or erased: a tree erased at its last steps hands on
    // nothing for as long as it takes to walk.
    const Successor& s = successors_[static_cast<unsigned char>(*f.next++)];
    if (!Walked(1)) return;
    if (s.length == 0) continue;  // erased
    if (f.step + 1 == steps_) {
      if (!Walked(s.length) || !Gather(s.letters, s.length)) return;
      continue;
    }
    frames[depth++] = LetterFrame{s.letters, s.letters + s.length, f.step + 1};
  }
  SendGathered();
}

void LSystemWalk::Walk() {
  if (by_letters_) {
    WalkLetters();
    return;
  }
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
