// Ext64 against the x87 unit on many operands, on every core: the unit
// test's comparison (tests/numeric/ext64_compare.h), with other seeds and as many
// operands as asked.
//
//   extended_compare [operands per operation, default 10^9] [threads] [seed]
//
// Prints each operation's operand count, mismatches (the first few in
// full) and time; exits 1 on any mismatch.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/numeric/ext64_compare.h"

#if !defined(ARBOLITH_X87_LONG_DOUBLE)
int main() {
  std::fprintf(stderr, "long double is not the x87 format here: nothing to compare against\n");
  return 2;
}
#else

int main(int argc, char** argv) {
  const std::uint64_t per_op = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000u;
  const unsigned hw = std::thread::hardware_concurrency();
  const unsigned threads =
      argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : (hw == 0 ? 1 : hw);
  const std::uint64_t base_seed = argc > 3 ? std::strtoull(argv[3], nullptr, 0) : 0x10000000u;
  // Chunks small enough to keep every thread busy to the end.
  const std::uint64_t chunk = 1u << 22;

  std::mutex print;
  int shown = 0;
  const arbolith_test::Report report = [&](const std::string& what) {
    std::lock_guard<std::mutex> lock(print);
    if (++shown <= 20) std::printf("  mismatch: %s\n", what.c_str());
  };

  std::uint64_t total_bad = 0;
  const auto all_start = std::chrono::steady_clock::now();
  std::uint64_t op_index = 0;
  for (const arbolith_test::Comparison& c : arbolith_test::kComparisons) {
    ++op_index;
    const std::uint64_t chunks = (per_op + chunk - 1) / chunk;
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> bad{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (std::uint64_t k; (k = next.fetch_add(1)) < chunks;) {
          const std::uint64_t n = k + 1 == chunks ? per_op - k * chunk : chunk;
          // Every chunk its own seed: operation in the top bits, chunk below.
          const std::uint64_t seed = base_seed + (op_index << 40) + k;
          bad += c.run(seed, n, report);
        }
      });
    }
    for (std::thread& t : pool) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s %llu operands, %llu mismatches, %.1f s\n", c.name,
                static_cast<unsigned long long>(per_op),
                static_cast<unsigned long long>(bad.load()), seconds);
    std::fflush(stdout);
    total_bad += bad;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - all_start).count();
  std::printf("all: %llu mismatches in %.1f s on %u threads\n",
              static_cast<unsigned long long>(total_bad), seconds, threads);
  return total_bad == 0 ? 0 : 1;
}
#endif
