#include "driver/grower/lsystem_forecast.h"

#include <vector>

namespace arbolith {
namespace {

constexpr std::uint64_t kMost = ~std::uint64_t{0};
constexpr std::size_t kAskEveryModules = 1 << 16;

std::uint64_t Sum(std::uint64_t a, std::uint64_t b) { return a > kMost - b ? kMost : a + b; }

std::size_t KindOf(char letter, unsigned count) {
  return static_cast<unsigned char>(letter) * (kMostParameters + 1) + count;
}

std::string Grouped(std::uint64_t v) {
  std::string digits = std::to_string(v), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

WordForecast ForeseeWord(const LSystem& system, int steps, GrowthWatch* watch) {
  const std::size_t kinds = 256 * (kMostParameters + 1);
  // yields[kind]: the "F" a module of that kind gives after the steps so far.
  std::vector<std::uint64_t> yields(kinds, 0), next(kinds, 0);
  for (unsigned k = 0; k <= kMostParameters; ++k) yields[KindOf('F', k)] = 1;
  // The kinds that have productions: the others yield as they are.
  std::vector<std::size_t> growing;
  for (std::size_t kind = 0; kind < kinds; ++kind) {
    if (system.by_module[kind / (kMostParameters + 1)][kind % (kMostParameters + 1)].count > 0) {
      growing.push_back(kind);
    }
  }
  // Productions and their modules taken since the watch was asked: an
  // erasing production costs its turn too.
  std::size_t since_asked = 0;
  for (int step = 0; step < steps; ++step) {
    next = yields;
    for (const std::size_t kind : growing) {
      const Rules& rules = system.by_module[kind / (kMostParameters + 1)][kind % (kMostParameters + 1)];
      std::uint64_t most = 0;
      bool always = false;  // some rule's condition always holds
      for (std::uint32_t r = rules.first; r < rules.first + rules.count; ++r) {
        const Rule& rule = system.rules[r];
        if (rule.condition.Empty()) always = true;
        for (const Production& p : rule.choices) {
          std::uint64_t total = 0;
          for (const ModuleTemplate& m : p.successor) total = Sum(total, yields[KindOf(m.letter, m.count)]);
          if (total > most) most = total;
          since_asked += p.successor.size() + 1;
          if (watch != nullptr && since_asked >= kAskEveryModules) {
            since_asked = 0;
            if (!watch->Proceed(0)) {
              WordForecast stopped;
              stopped.stopped = true;
              return stopped;
            }
          }
        }
        if (always) break;  // the rules after it are never tried
      }
      if (!always && yields[kind] > most) most = yields[kind];
      next[kind] = most;
    }
    yields.swap(next);
  }
  WordForecast f;
  f.exact = !system.stochastic && !system.conditional;
  for (const Module& m : system.axiom) f.segments = Sum(f.segments, yields[KindOf(m.letter, m.count)]);
  f.beyond = f.segments == kMost;
  return f;
}

std::string SegmentsText(const WordForecast& f) {
  // A bound past what it can count says nothing of the plant.
  if (f.beyond && !f.exact) return "an unknown number of segments";
  if (f.beyond) return "more than " + Grouped(kMost - 1) + " segments";
  return (f.exact ? "" : "at most ") + Grouped(f.segments) +
         (f.segments == 1 ? " segment" : " segments");
}

}  // namespace arbolith
