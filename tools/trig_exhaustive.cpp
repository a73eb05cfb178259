// Proof by exhaustion for Sin, Cos and SinCos over every argument the
// turtle can form, double(ext(a * k)) for a float a, against MPFR.
//
//   trig_exhaustive turtle [threads]          all 2^32 float bit patterns
//   trig_exhaustive turtle [threads] FROM TO  only the non-negative floats
//                                             with bits in [FROM, TO) (hex)
//   trig_exhaustive estimate [threads]       EstimateSinCos's bound, on all
//                                             2^32 floats' arguments, against
//                                             Sin and Cos
//   trig_exhaustive random [threads] [count] [seed]
//                                             random doubles over the whole
//                                             exponent range
//
// MPFR is consulted once per non-negative float (mpfr_sin_cos). A negative
// float gives exactly the negated double (every rounding on the way is
// symmetric), and sin(-x) = -sin x, cos(-x) = cos x hold for the correctly
// rounded results, so for the negative half the tool checks that the
// functions return exactly those bits. Non-finite floats are checked for the
// special results x86_64 Linux gives (its std::sin and std::cos, when the
// tool runs there).
//
// Reported: mismatches, arguments whose fast path was undecided (the slow
// path), the largest fast-path error seen relative to its bound (on a
// sample, at 192 bits), the arguments closest to a rounding boundary, and
// for comparison how often the platform's std::sin and std::cos misround.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/heading.h"
#include "numeric/extended.h"
#include "numeric/trig.h"
#include "numeric/trig_estimate.h"
#include "numeric/trig_internal.h"

namespace {

using arbolith::Cos;
using arbolith::Sin;
using arbolith::SinCos;
namespace trig = arbolith::trig;

uint64_t Bits(double x) { return arbolith::BitsOf(x); }

struct Hard {
  double x;
  bool cosine;
  double margin;  // distance of the exact value from the nearest midpoint, in ulps of the result
};

struct Tally {
  uint64_t checked = 0;
  uint64_t mismatches = 0;
  uint64_t slow_sin = 0;
  uint64_t slow_cos = 0;
  uint64_t platform_sin_wrong = 0;
  uint64_t platform_cos_wrong = 0;
  uint64_t sampled = 0;
  double worst_error_ratio = 0;
  double worst_error_x = 0;
  std::vector<Hard> hardest;  // the smallest margins among slow-path arguments
  std::vector<std::string> reports;

  void Merge(const Tally& t) {
    checked += t.checked;
    mismatches += t.mismatches;
    slow_sin += t.slow_sin;
    slow_cos += t.slow_cos;
    platform_sin_wrong += t.platform_sin_wrong;
    platform_cos_wrong += t.platform_cos_wrong;
    sampled += t.sampled;
    if (t.worst_error_ratio > worst_error_ratio) {
      worst_error_ratio = t.worst_error_ratio;
      worst_error_x = t.worst_error_x;
    }
    hardest.insert(hardest.end(), t.hardest.begin(), t.hardest.end());
    Trim();
    for (const auto& r : t.reports) {
      if (reports.size() < 50) reports.push_back(r);
    }
  }
  void Trim() {
    std::sort(hardest.begin(), hardest.end(),
              [](const Hard& a, const Hard& b) { return a.margin < b.margin; });
    if (hardest.size() > 20) hardest.resize(20);
  }
};

class Checker {
 public:
  Checker() {
    mpfr_inits2(53, x_, s_, c_, static_cast<mpfr_ptr>(nullptr));
    mpfr_inits2(192, xw_, sw_, cw_, t_, static_cast<mpfr_ptr>(nullptr));
  }
  ~Checker() { mpfr_clears(x_, s_, c_, xw_, sw_, cw_, t_, static_cast<mpfr_ptr>(nullptr)); }

  // Checks one finite argument against MPFR; `sample` also measures the
  // fast path's error against its bound.
  void Check(double x, bool sample, Tally* tally) {
    ++tally->checked;
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, x_, MPFR_RNDN);
    const double s = mpfr_get_d(s_, MPFR_RNDN);
    const double c = mpfr_get_d(c_, MPFR_RNDN);
    Compare(x, s, c, tally);
    if (Bits(std::sin(x)) != Bits(s)) ++tally->platform_sin_wrong;
    if (Bits(std::cos(x)) != Bits(c)) ++tally->platform_cos_wrong;
    if (x > -trig::kCosIsOne && x < trig::kCosIsOne) return;
    trig::Approx a, b;
    trig::Approximate(x, &a, &b);
    double unused;
    const bool sin_slow =
        !(x > -trig::kSinIsX && x < trig::kSinIsX) && !trig::RoundsUniquely(a, &unused);
    const bool cos_slow = !trig::RoundsUniquely(b, &unused);
    tally->slow_sin += sin_slow;
    tally->slow_cos += cos_slow;
    if (sample || sin_slow || cos_slow) {
      mpfr_set_d(xw_, x, MPFR_RNDN);
      mpfr_sin_cos(sw_, cw_, xw_, MPFR_RNDN);
      if (sample) {
        ++tally->sampled;
        Ratio(a, sw_, x, tally);
        Ratio(b, cw_, x, tally);
      }
      if (sin_slow) Margin(x, false, sw_, s, tally);
      if (cos_slow) Margin(x, true, cw_, c, tally);
    }
  }

  // For the negative floats: the results must be the mirrored ones.
  static void CheckMirror(double x_neg, Tally* tally) {
    ++tally->checked;
    const double s = -Sin(-x_neg);
    const double c = Cos(-x_neg);
    Compare(x_neg, s, c, tally);
  }

 private:
  static void Compare(double x, double s, double c, Tally* tally) {
    double s2, c2;
    SinCos(x, &s2, &c2);
    const double s1 = Sin(x), c1 = Cos(x);
    if (Bits(s1) != Bits(s) || Bits(c1) != Bits(c) || Bits(s2) != Bits(s) || Bits(c2) != Bits(c)) {
      ++tally->mismatches;
      if (tally->reports.size() < 50) {
        char line[256];
        std::snprintf(line, sizeof line, "MISMATCH x=%a: sin %a cos %a sincos %a %a; MPFR %a %a", x,
                      s1, c1, s2, c2, s, c);
        tally->reports.push_back(line);
      }
    }
  }

  void Ratio(const trig::Approx& a, mpfr_t exact, double x, Tally* tally) {
    mpfr_set_d(t_, a.hi, MPFR_RNDN);
    mpfr_add_d(t_, t_, a.lo, MPFR_RNDN);
    mpfr_sub(t_, t_, exact, MPFR_RNDN);
    const double ratio = std::fabs(mpfr_get_d(t_, MPFR_RNDN)) / a.err;
    if (ratio > tally->worst_error_ratio) {
      tally->worst_error_ratio = ratio;
      tally->worst_error_x = x;
    }
  }

  // How far the exact value is from the midpoint next to the rounded result.
  void Margin(double x, bool cosine, mpfr_t exact, double rounded, Tally* tally) {
    const double r = std::fabs(rounded);
    const double up = std::nextafter(r, INFINITY), down = std::nextafter(r, 0.0);
    mpfr_abs(t_, exact, MPFR_RNDN);
    mpfr_sub_d(t_, t_, r, MPFR_RNDN);
    const double offset = mpfr_get_d(t_, MPFR_RNDN);  // exact - rounded
    const double ulp = offset >= 0 ? up - r : r - down;
    const double margin = 0.5 - std::fabs(offset) / ulp;
    tally->hardest.push_back(Hard{x, cosine, margin});
    if (tally->hardest.size() > 200) tally->Trim();
  }

  mpfr_t x_, s_, c_, xw_, sw_, cw_, t_;
};

// The special results: what x86_64 Linux's functions give.
void CheckSpecial(double x, Tally* tally) {
  ++tally->checked;
  double s2, c2;
  SinCos(x, &s2, &c2);
  const uint64_t want_s = Bits(std::sin(x)), want_c = Bits(std::cos(x));
  if (Bits(Sin(x)) != want_s || Bits(Cos(x)) != want_c || Bits(s2) != want_s ||
      Bits(c2) != want_c) {
    ++tally->mismatches;
    if (tally->reports.size() < 50) {
      char line[200];
      std::snprintf(line, sizeof line, "SPECIAL MISMATCH x bits %016" PRIx64, Bits(x));
      tally->reports.push_back(line);
    }
  }
}

double TurtleArgument(uint32_t float_bits) {
  return arbolith::ExtMulToDouble(arbolith::FloatFromBits(float_bits), arbolith::kDegree);
}

void Print(const Tally& t, double seconds) {
  for (const auto& r : t.reports) std::printf("%s\n", r.c_str());
  std::printf("checked %" PRIu64 " arguments in %.0f s: %" PRIu64 " mismatches\n", t.checked,
              seconds, t.mismatches);
  std::printf("slow path: sin %" PRIu64 ", cos %" PRIu64 "\n", t.slow_sin, t.slow_cos);
  std::printf("fast path error / bound, largest on %" PRIu64 " sampled arguments: %.4f (x=%a)\n",
              t.sampled, t.worst_error_ratio, t.worst_error_x);
  std::printf("platform std::sin misrounded %" PRIu64 ", std::cos %" PRIu64 "\n",
              t.platform_sin_wrong, t.platform_cos_wrong);
  std::printf("hardest slow-path cases (margin from a midpoint, in ulps):\n");
  for (const auto& h : t.hardest) {
    std::printf("  %s(%a) margin %.3e\n", h.cosine ? "cos" : "sin", h.x, h.margin);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "turtle";
  const unsigned threads =
      argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  const auto start = std::chrono::steady_clock::now();
  Tally total;
  std::mutex lock;
  std::vector<std::thread> pool;

  if (mode == "turtle") {
    // Non-negative floats 0 .. 0x7fffffff, in chunks.
    const uint64_t from = argc > 4 ? std::strtoull(argv[3], nullptr, 16) : 0;
    const uint64_t to = argc > 4 ? std::strtoull(argv[4], nullptr, 16) : 0x80000000u;
    constexpr uint64_t kChunk = 1 << 20;
    std::atomic<uint64_t> next{from};
    std::atomic<uint64_t> done{0};
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        Checker checker;
        Tally tally;
        for (;;) {
          const uint64_t begin = next.fetch_add(kChunk);
          if (begin >= to) break;
          const uint64_t end = std::min(begin + kChunk, to);
          for (uint64_t b = begin; b < end; ++b) {
            const uint32_t pos = static_cast<uint32_t>(b);
            const uint32_t neg = pos | 0x80000000u;
            const double x = TurtleArgument(pos);
            const double xn = TurtleArgument(neg);
            if ((pos & 0x7f800000u) == 0x7f800000u) {
              CheckSpecial(x, &tally);
              CheckSpecial(xn, &tally);
              continue;
            }
            if (Bits(xn) != (Bits(x) ^ 0x8000000000000000u)) {
              ++tally.mismatches;  // the symmetry the tool relies on
              continue;
            }
            checker.Check(x, (b & 1023) == 0, &tally);
            Checker::CheckMirror(xn, &tally);
          }
          const uint64_t d = done.fetch_add(end - begin) + (end - begin);
          if ((d / kChunk) % 64 == 0) {
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "%.1f%% after %.0f s\n",
                         100.0 * static_cast<double>(d) / static_cast<double>(to - from), s);
          }
        }
        std::lock_guard<std::mutex> g(lock);
        total.Merge(tally);
      });
    }
  } else if (mode == "random") {
    const uint64_t count = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100000000;
    const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        Checker checker;
        Tally tally;
        std::mt19937_64 rng(seed * 1000003 + t);
        for (uint64_t i = t; i < count; i += threads) {
          // Uniform bits: every exponent equally likely, both signs.
          const double x = arbolith::DoubleFromBits(rng());
          if (std::isnan(x) || std::isinf(x)) {
            CheckSpecial(x, &tally);
          } else {
            checker.Check(x, (i & 255) == 0, &tally);
          }
        }
        std::lock_guard<std::mutex> g(lock);
        total.Merge(tally);
      });
    }
  } else if (mode == "estimate") {
    // Every float's argument: where EstimateSinCos answers, Sin and Cos
    // (proven by the turtle mode) must lie within its bound.
    std::atomic<uint64_t> next{0};
    std::atomic<uint64_t> answered{0};
    std::atomic<uint64_t> outside{0};
    std::atomic<uint64_t> worst{0};  // bits of the largest error / (bound * |estimate|)
    constexpr uint64_t kChunk = 1 << 20;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        uint64_t local_answered = 0, local_outside = 0;
        double local_worst = 0;
        Tally tally;
        for (;;) {
          const uint64_t begin = next.fetch_add(kChunk);
          if (begin >= (uint64_t{1} << 32)) break;
          for (uint64_t b = begin; b < begin + kChunk; ++b) {
            const double x = TurtleArgument(static_cast<uint32_t>(b));
            double es, ec, s, c;
            if (!arbolith::EstimateSinCos(x, &es, &ec)) continue;
            ++local_answered;
            SinCos(x, &s, &c);
            const double rs = std::fabs(s - es) / (arbolith::kEstimateError * std::fabs(es));
            const double rc = std::fabs(c - ec) / (arbolith::kEstimateError * std::fabs(ec));
            const bool zero_ok = es == 0 && Bits(es) == Bits(s);
            const bool tiny_ok =
                (es == 0 || std::fabs(es) >= 0x1p-500) && std::fabs(ec) >= 0x1p-500;
            const bool sign_ok =
                std::signbit(es) == std::signbit(s) && std::signbit(ec) == std::signbit(c);
            if (!tiny_ok || !sign_ok || (!zero_ok && !(rs <= 1)) || !(rc <= 1)) {
              ++local_outside;
              if (tally.reports.size() < 20) {
                char line[160];
                std::snprintf(line, sizeof line, "outside the bound: x = %a: %a %a against %a %a",
                              x, es, ec, s, c);
                tally.reports.emplace_back(line);
              }
            }
            if (!zero_ok) local_worst = std::max(local_worst, rs);
            local_worst = std::max(local_worst, rc);
          }
        }
        answered += local_answered;
        outside += local_outside;
        for (uint64_t w = worst.load(); local_worst > arbolith::DoubleFromBits(w) &&
                                        !worst.compare_exchange_weak(w, Bits(local_worst));) {
        }
        std::lock_guard<std::mutex> g(lock);
        total.Merge(tally);
      });
    }
    for (auto& th : pool) th.join();
    for (const std::string& r : total.reports) std::printf("%s\n", r.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("estimate: %" PRIu64 " of 4294967296 arguments answered, %" PRIu64
                " outside the bound; largest error %.4f of the bound; %.0f s\n",
                answered.load(), outside.load(), arbolith::DoubleFromBits(worst.load()), seconds);
    return outside.load() == 0 ? 0 : 1;
  } else {
    std::fprintf(stderr, "usage: %s turtle|random|estimate [threads] ...\n", argv[0]);
    return 2;
  }
  for (auto& th : pool) th.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Print(total, seconds);
  return total.mismatches == 0 ? 0 : 1;
}
