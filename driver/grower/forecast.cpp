#include "driver/grower/forecast.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "numeric/decimal_groups.h"

namespace arbolith {
namespace {

// The commands "d" of the seed, as the interpreter reads them: the
// character after a modifier is its argument, never a command.
int Draws(const Seed& seed) {
  int k = 0;
  Seed walk = seed;
  for (walk.Seek(0); walk.Position() < walk.Length(); walk.Step()) {
    const char c = walk.Command();
    if (c == 'd') ++k;
    if (IsModifier(c)) walk.Step();
  }
  return k;
}

// k^n in decimal, every digit; the caller keeps it to a few hundred digits.
std::string Power(int k, int n) {
  std::vector<std::uint32_t> limbs{1};  // groups of nine digits, least significant first
  for (int i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * static_cast<std::uint64_t>(k) + carry;
      limb = static_cast<std::uint32_t>(v % kGroupBase);
      carry = v / kGroupBase;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  std::string digits(9 * limbs.size(), '0');
  char* const end = PutDecimalGroups(&digits[0], limbs.data(), limbs.size());
  digits.resize(static_cast<std::size_t>(end - &digits[0]));
  return digits;
}

std::string Grouped(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

constexpr const char* kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

// The unit of 1000s in which *amount is below 1000 (the largest unit
// above), dividing *amount down to it.
std::size_t UnitOf(double* amount) {
  std::size_t unit = 0;
  while (*amount >= 1000 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    *amount /= 1000;
    ++unit;
  }
  return unit;
}

}  // namespace

Forecast Foresee(const Seed& seed, int depth) {
  Forecast f;
  f.draws = Draws(seed);
  f.levels = depth > 1 ? depth : 1;
  f.segments = std::pow(static_cast<double>(f.draws), f.levels);
  // A record of a growing plant takes about 96 bytes; the header and the
  // brace do not count at this size.
  f.bytes = f.segments * 96;
  return f;
}

std::string SizeText(double bytes) {
  const std::size_t unit = UnitOf(&bytes);
  char text[48];
  std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
  return text;
}

void PutCount(const Forecast& f, char* out) {
  // k^n by whole numbers: the double of the forecast is rounded beyond 2^53.
  const std::uint64_t k = static_cast<std::uint64_t>(f.draws);
  std::uint64_t count = 1;
  for (int i = 0; i < f.levels && count != 0; ++i) {
    if (k != 0 && count > ~std::uint64_t{0} / k) {
      std::snprintf(out, kCountRoom, "%d^%d", f.draws, f.levels);
      return;
    }
    count *= k;
  }
  std::snprintf(out, kCountRoom, "%llu", static_cast<unsigned long long>(count));
}

std::string Describe(const Forecast& f, const std::string& where) {
  const double digits = f.draws < 2 ? 1 : f.levels * std::log10(static_cast<double>(f.draws));
  const std::string count = digits < 300 ? Grouped(Power(f.draws, f.levels))
                                         : std::to_string(f.draws) + "^" + std::to_string(f.levels);
  if (where.empty()) return "this plant has " + count + " segments";
  // Below a million of the largest unit, where the words stay short.
  double amount = f.bytes;
  UnitOf(&amount);
  const std::string told = std::isfinite(amount) && amount < 1e6
                               ? "about " + SizeText(f.bytes) + " " + where
                               : "more than any disk can hold";
  return "this plant has " + count + " segments: " + told;
}

}  // namespace arbolith
