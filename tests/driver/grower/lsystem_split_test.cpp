// The L-system grown with the drawing on a thread of its own against the
// same growth on one: the book's figures and random systems (plain,
// parametric, stochastic, conditional) give the same echo and the same
// bits of every segment, triangle and colour; a stop, a starved turtle,
// walk frames refused and a refused stream end both exactly alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "driver/grower/echo.h"
#include "driver/grower/lsystem_growth.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/word_echo.h"
#include "model/module_stream.h"
#include "tests/driver/grower/text_echo.h"
#include "tests/model/drawn_bits.h"
#include "tests/support.h"

namespace {

using arbolith::Walked;

using arbolith_test::TextEcho;

using Drawn = arbolith_test::DrawnBits;

// Says to stop at its asks-th question; counts them.
class StopAt final : public arbolith::GrowthWatch {
 public:
  explicit StopAt(int asks) : asks_(asks) {}
  bool Proceed(std::uint64_t) override { return ++asked < asks_; }
  int asked = 0;

 private:
  int asks_;
};

// Refuses what a test names: the stacks' growths (Reallocate) from the
// granted-th on, and allocations of the size given, or of any other size.
class Refusing final : public arbolith::Memory {
 public:
  enum Sizes { kThatOne, kAllButThatOne };
  explicit Refusing(int growths = 1 << 30, std::size_t size = 0, Sizes which = kThatOne)
      : growths_(growths), size_(size), which_(which) {}
  void* Allocate(std::size_t bytes) override {
    if (size_ != 0 && (bytes == size_) == (which_ == kThatOne)) return nullptr;
    return Memory::Allocate(bytes);
  }
  void* Reallocate(void* block, std::size_t bytes) override {
    return growths_-- > 0 ? Memory::Reallocate(block, bytes) : nullptr;
  }

 private:
  int growths_;
  std::size_t size_;
  Sizes which_;
};

struct Grown {
  Walked walked;
  std::string echo;
  std::string drawn;
  int asked;
};

Grown Grow(const arbolith::LSystem& system, int steps, std::uint64_t seed, bool split,
           arbolith::Memory& memory, int stop_at = 1 << 30) {
  TextEcho echo;
  arbolith::WordEcho word(echo);
  Drawn drawn;
  StopAt watch(stop_at);
  const Walked walked =
      arbolith::GrowLSystem(system, steps, seed, drawn, &drawn, &word, memory, &watch, split);
  echo.Flush();
  return Grown{walked, echo.text, drawn.text, watch.asked};
}

void ExpectSame(const Grown& split, const Grown& alone) {
  EXPECT_EQ(split.walked, alone.walked);
  EXPECT_EQ(split.echo.size(), alone.echo.size());
  EXPECT_TRUE(split.echo == alone.echo);
  EXPECT_EQ(split.drawn.size(), alone.drawn.size());
  EXPECT_TRUE(split.drawn == alone.drawn);
  EXPECT_EQ(split.asked, alone.asked);
}

arbolith::LSystem Read(const std::string& file) {
  arbolith::LSystem system;
  arbolith::ReadError error;
  EXPECT_TRUE(arbolith::ReadLSystem(file.data(), file.size(), &system, &error))
      << error.line << ":" << error.column << ": " << error.message << "\n"
      << file;
  return system;
}

TEST(LSystemSplit, TheBooksFiguresAreTheSameDrawnBesideTheWalk) {
  const std::filesystem::path folder = std::filesystem::path(ARBOLITH_SOURCE_DIR) / "examples/abop";
  int figures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".ls") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const arbolith::LSystem system = Read(text.str());
    ++figures;
    // At the file's n, and some steps short of it where that is large,
    // with a stop at the second question where it is asked twice.
    for (const int steps : {system.steps, system.steps > 6 ? system.steps - 3 : 0}) {
      SCOPED_TRACE("n = " + std::to_string(steps));
      const Grown alone = Grow(system, steps, 1, false, arbolith::HeapMemory());
      ASSERT_EQ(alone.walked, Walked::kWhole);
      ExpectSame(Grow(system, steps, 1, true, arbolith::HeapMemory()), alone);
      if (alone.asked < 2) continue;
      const Grown stopped = Grow(system, steps, 1, false, arbolith::HeapMemory(), 2);
      ASSERT_EQ(stopped.walked, Walked::kStopped);
      EXPECT_LT(stopped.drawn.size(), alone.drawn.size());
      ExpectSame(Grow(system, steps, 1, true, arbolith::HeapMemory(), 2), stopped);
    }
  }
  EXPECT_GE(figures, 20);
}

// A random L-system of the turtle's modules and a few of its own, its
// brackets balanced: plain, or (by kind) with parameters, conditions and
// stochastic choices; small enough at its n to grow in a moment.
std::string RandomSystem(std::mt19937& rng, int kind) {
  static const char* const kTurtle[] = {"F", "f", "+", "-", "&", "^", "\\", "/", "|",
                                        "$", "!", "'", ".", "X", "Y", "F",  "F", "+"};
  std::uniform_int_distribution<int> pick(0, sizeof kTurtle / sizeof kTurtle[0] - 1);
  std::uniform_int_distribution<int> length(1, 7);
  std::uniform_int_distribution<int> coin(0, 3);
  const bool parametric = kind == 1;
  auto successor = [&](bool in_a) {
    std::string s;
    for (int n = length(rng); n > 0; --n) {
      const int c = coin(rng);
      if (c == 0) {
        s += "[";
        for (int k = length(rng) / 2 + 1; k > 0; --k) s += kTurtle[pick(rng)];
        s += parametric ? "A(x*0.7)]" : "A]";
      } else if (c == 1 && !parametric) {
        s += "{.f+f{-f}.}";  // a "." draws after an inner polygon alone
      } else if (parametric) {
        const char* m = kTurtle[pick(rng)];
        if (*m == 'X' || *m == 'Y') {
          s += m;
        } else {
          s += std::string(m) + "(x*" + std::to_string(coin(rng) + 1) + ".5)";
        }
      } else {
        s += kTurtle[pick(rng)];
      }
    }
    if (in_a) s += parametric ? "A(x+1)" : "A";
    return s;
  };
  std::string file = "delta = " + std::to_string(5 + coin(rng) * 11) + ".25\n";
  if (coin(rng) == 0) file += "tropism: 0.1, -1, 0.3, 0.2\n";
  if (parametric) {
    file += "axiom: A(1)F(2)\nA(x) : x < 3 -> " + successor(true) + "\nA(x) : x >= 3 -> " +
            successor(true) + "\n";
  } else if (kind == 2) {
    file += "axiom: FA\nA -> " + successor(true) + " : 0.5\nA -> " + successor(true) +
            " : 0.5\nF -> FF : 0.25\nF -> F : 0.75\nX -> " + successor(false) + "\n";
  } else {
    file += "axiom: A[-A]\nA -> " + successor(true) + "\nX -> " + successor(false) + "\nF -> FF\n";
  }
  return file;
}

TEST(LSystemSplit, RandomSystemsAreTheSameDrawnBesideTheWalk) {
  std::mt19937 rng(20270104);
  // Under ThreadSanitizer the first fifteen, five of each kind.
  const int systems = arbolith_test::kThreadSanitizer ? 15 : 90;
  for (int i = 0; i < systems; ++i) {
    const std::string file = RandomSystem(rng, i % 3);
    SCOPED_TRACE(file);
    const arbolith::LSystem system = Read(file);
    const std::uint64_t seed = rng();
    // The deepest n whose plant stays below some ten thousand modules'
    // worth of segments, found by growing.
    int steps = 1;
    Grown alone = Grow(system, steps, seed, false, arbolith::HeapMemory());
    while (steps < 12) {
      const Grown deeper = Grow(system, steps + 1, seed, false, arbolith::HeapMemory());
      if (deeper.echo.size() > 200000) break;
      alone = deeper;
      ++steps;
    }
    ASSERT_EQ(alone.walked, Walked::kWhole);
    ExpectSame(Grow(system, steps, seed, true, arbolith::HeapMemory()), alone);
  }
}

// Fig. 1.24d and a parametric tree at once: branches 20 deep and more.
const char kDeep[] = "n = 9\ndelta = 20\naxiom: X\nX -> F[+X][-[X]]F[-X]+X\nF -> FF\n";
const char kDeepTree[] =
    "n = 14\ndelta = 30\naxiom: A(1)\nA(l) -> !(l)F(l)[&(30)A(l*0.8)]/(137)[{.f(1)+f.}]A(l*0.9)\n";

TEST(LSystemSplit, AStarvedTurtleEndsTheEchoAndThePlantAsOnOneThread) {
  for (const char* file : {kDeep, kDeepTree}) {
    const arbolith::LSystem system = Read(file);
    for (int granted = 0; granted < 3; ++granted) {
      SCOPED_TRACE(std::string(file) + ", growths granted: " + std::to_string(granted));
      Refusing alone_memory(granted), split_memory(granted);
      const Grown alone = Grow(system, system.steps, 1, false, alone_memory);
      ASSERT_EQ(alone.walked, Walked::kStarved);
      // Starved after some segments, and with more echo than drawing: the
      // walk goes on to its next question, as on one thread.
      EXPECT_GT(alone.echo.size(), 0u);
      ExpectSame(Grow(system, system.steps, 1, true, split_memory), alone);
    }
  }
}

TEST(LSystemSplit, RefusedFramesOrStreamEndAsOnOneThread) {
  const arbolith::LSystem system = Read(kDeepTree);
  const Grown whole = Grow(system, system.steps, 1, false, arbolith::HeapMemory());
  ASSERT_EQ(whole.walked, Walked::kWhole);
  // The walk's frames refused, and all but the stream's buffers: nothing
  // grows, on either.
  {
    const std::size_t room = arbolith::BookTurtleThread::kRoom;
    Refusing alone_memory(1 << 30, room, Refusing::kAllButThatOne);
    Refusing split_memory(1 << 30, room, Refusing::kAllButThatOne);
    const Grown alone = Grow(system, system.steps, 1, false, alone_memory);
    EXPECT_EQ(alone.walked, Walked::kStarved);
    EXPECT_EQ(alone.echo, "");
    ExpectSame(Grow(system, system.steps, 1, true, split_memory), alone);
  }
  // The stream's buffers refused: the turtle draws beside the walk on
  // this thread, the whole plant.
  Refusing no_stream(1 << 30, arbolith::BookTurtleThread::kRoom);
  ExpectSame(Grow(system, system.steps, 1, true, no_stream), whole);
}

}  // namespace
