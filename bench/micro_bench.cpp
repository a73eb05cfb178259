// Per-value, per-record and per-segment costs of the scene file's hot path.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "driver/console/console.h"
#include "driver/grower/answers.h"
#include "driver/console/dialogue.h"
#include "driver/grower/growth.h"
#include "driver/grower/seed.h"
#include "model/book_turtle.h"
#include "model/direction_cache.h"
#include "model/heading.h"
#include "model/number_text.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "numeric/extended.h"
#include "numeric/trig.h"
#include "numeric/trig_estimate.h"
#include "tests/support.h"

namespace {

// What a plant's records hold: coordinates up to a few hundred, radii
// scaled down by modifiers, and the tiny x and z of near-vertical segments.
std::vector<float> RealisticValues() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
  std::uniform_real_distribution<float> radius(0.001f, 4.0f);
  std::uniform_real_distribution<float> tiny(-1e-6f, 1e-6f);
  std::vector<float> values;
  for (int i = 0; i < 4096; ++i) {
    const int kind = i % 7;
    values.push_back(kind < 4 ? coordinate(rng) : kind < 6 ? radius(rng) : tiny(rng));
  }
  return values;
}

const std::vector<float>& Values() {
  static const std::vector<float> values = RealisticValues();
  return values;
}

void BM_NumberText(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  const auto& v = Values();
  for (auto _ : state) {
    char* end = arbolith::WriteNumberText(buf, v[i++ & 4095]);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberText);

void BM_ToCharsFixed6(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  const auto& v = Values();
  for (auto _ : state) {
    auto r = std::to_chars(buf, buf + sizeof buf, v[i++ & 4095], std::chars_format::fixed, 6);
    benchmark::DoNotOptimize(r.ptr);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToCharsFixed6);

void BM_Snprintf6f(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  const auto& v = Values();
  for (auto _ : state) {
    int n = std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v[i++ & 4095]));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf6f);

class Discard final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    benchmark::DoNotOptimize(bytes);
    total += n;
    return true;
  }
  std::size_t total = 0;
};

// Seven values that all differ from the last records': the worst case.
void BM_RecordDistinct(benchmark::State& state) {
  Discard disk;
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter file(stream);
  std::size_t i = 0;
  const auto& v = Values();
  for (auto _ : state) {
    const std::size_t k = i;
    i += 7;
    file.PutSegment({v[k & 4095], v[(k + 1) & 4095], v[(k + 2) & 4095]},
                 {v[(k + 3) & 4095], v[(k + 4) & 4095], v[(k + 5) & 4095]}, v[(k + 6) & 4095]);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(disk.total));
}
BENCHMARK(BM_RecordDistinct);

// As in a plant: each record starts where the previous one ended, and the
// radius stays the same.
void BM_RecordChained(benchmark::State& state) {
  Discard disk;
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter file(stream);
  std::size_t i = 0;
  const auto& v = Values();
  float x = 0, y = 0, z = 0;
  for (auto _ : state) {
    const std::size_t k = i;
    i += 3;
    const float x2 = v[k & 4095], y2 = v[(k + 1) & 4095], z2 = v[(k + 2) & 4095];
    file.PutSegment({x, y, z}, {x2, y2, z2}, 2.0f);
    x = x2, y = y2, z = z2;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(disk.total));
}
BENCHMARK(BM_RecordChained);

class NoInput final : public arbolith::ByteSource {
 public:
  std::size_t Get(char*, std::size_t) override { return 0; }
};

// One segment per iteration: direction, end point and record. The turns
// follow the pattern of a branching seed, so the heading changes between
// most segments, as it does in a real plant.
void BM_Draw(benchmark::State& state) {
  Discard disk;
  Discard screen;
  NoInput in;
  arbolith::Console console(&in, &screen);
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter file(stream);
  arbolith::Turtle plant(file);
  plant.ScaleLength(1);
  unsigned step = 0;
  for (auto _ : state) {
    switch (step++ % 4) {
      case 1:
        plant.Turn('l');
        break;
      case 2:
        plant.Turn('r');
        plant.Turn('r');
        break;
      case 3:
        plant.Turn('l');
        break;
      default:
        break;
    }
    if (step % 64 == 0) plant.Turn('o');
    plant.Draw();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Draw);

// The book's turtle on modules as Fig. 1.24d's word has them,
// F[+F]F[-F]+: per iteration four segments, three turns, two saves and
// restores, the records formed. Arg 0 turns by delta, whose sine and cosine the turtle
// keeps; arg 1 by a new angle each turn, which it cannot.
void BM_BookTurtle(benchmark::State& state) {
  Discard disk;
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter file(stream);
  arbolith::BookTurtleSettings settings;
  settings.has_delta = true;
  settings.delta = 20;
  arbolith::BookTurtle turtle(settings, file, &file);
  const bool varied = state.range(0) != 0;
  auto module = [](char letter) {
    arbolith::Module m;
    m.letter = letter;
    return m;
  };
  const arbolith::Module word[] = {module('F'), module('['), module('+'), module('F'),
                                   module(']'), module('F'), module('['), module('-'),
                                   module('F'), module(']'), module('+')};
  double angle = 20;
  for (auto _ : state) {
    for (arbolith::Module m : word) {
      if (varied && (m.letter == '+' || m.letter == '-')) {
        angle = angle * 1.0000001 + 1e-7;
        m.count = 1;
        m.parameters[0] = angle;
      }
      turtle.PutModule(m);
    }
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_BookTurtle)->Arg(0)->Arg(1);

// The whole growth of a family's plant in this process, the file and the
// console discarded: what a run costs beyond its writes and its start, per
// segment.
//
// With every block written to /dev/null instead: each write enters the
// kernel, which costs the growth its warm caches and predictors, as in a
// real run.
class NullDevice final : public arbolith::ByteSink {
 public:
  NullDevice() : fd_(::open("/dev/null", O_WRONLY)) {}
  ~NullDevice() { ::close(fd_); }
  bool Put(const char* bytes, std::size_t n) override {
    return ::write(fd_, bytes, n) == static_cast<ssize_t>(n);
  }

 private:
  int fd_;
};

void Grow(benchmark::State& state, const char* seed, int depth) {
  // Each level repeats the seed once for every d in it.
  const auto draws = static_cast<std::size_t>(std::count(seed, seed + std::strlen(seed), 'd'));
  std::size_t per_run = 1;
  for (int i = 0; i < depth; ++i) per_run *= draws;
  const std::string answers = std::string(seed) + "\n" + std::to_string(depth) + "\nq\n";
  Discard memory;
  NullDevice device;
  arbolith::ByteSink* const file =
      state.range(0) != 0 ? static_cast<arbolith::ByteSink*>(&device) : &memory;
  std::size_t segments = 0;
  for (auto _ : state) {
    arbolith_test::StringSource in(answers);
    Discard screen;
    arbolith::Console console(&in, &screen);
    benchmark::DoNotOptimize(arbolith::RunDialogue(console, file));
    segments += per_run;
  }
  state.SetItemsProcessed(static_cast<int64_t>(segments));
}
// Argument 0: the file discarded in memory; 1: written to /dev/null.
BENCHMARK_CAPTURE(Grow, bush, "d[ld][rd]d", 7)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(Grow, turning, "ldldldld", 7)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(Grow, shrinking, "L9R9dddd", 7)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(Grow, twisting, "dX9Y8[id][od]d", 8)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(Grow, echoing, "dlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrd", 14)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(Grow, nesting, "d[[[[l]]]][[[[r]]]]d", 14)->Arg(0)->Arg(1);

// The same growth with every segment dropped at the draw: the interpreter,
// the turtle and its directions, and the echo, without the records. With
// Grow/<family>/0 it splits a run's work between the drawing thread and
// the record thread.
class DropSegments final : public arbolith::SegmentSink {
 public:
  void PutSegment(const arbolith::Point& start, const arbolith::Point& end, float radius) override {
    sum += start.x + end.y + radius;  // kept, so that no draw is left out
  }
  float sum = 0;
};

void Walk(benchmark::State& state, const char* seed_text, int depth) {
  const auto draws =
      static_cast<std::size_t>(std::count(seed_text, seed_text + std::strlen(seed_text), 'd'));
  std::size_t per_run = 1;
  for (int i = 0; i < depth; ++i) per_run *= draws;
  std::size_t segments = 0;
  for (auto _ : state) {
    arbolith_test::StringSource in(std::string(seed_text) + "\n");
    Discard screen;
    arbolith::Console console(&in, &screen);
    arbolith::Seed seed;
    arbolith::ReadSeed(console, seed);
    DropSegments drop;
    arbolith::Turtle turtle(drop);
    benchmark::DoNotOptimize(
        arbolith::Grow(console, seed, depth, turtle, arbolith::HeapMemory(), nullptr));
    benchmark::DoNotOptimize(drop.sum);
    segments += per_run;
  }
  state.SetItemsProcessed(static_cast<int64_t>(segments));
}
BENCHMARK_CAPTURE(Walk, bush, "d[ld][rd]d", 7);
BENCHMARK_CAPTURE(Walk, turning, "ldldldld", 7);
BENCHMARK_CAPTURE(Walk, shrinking, "L9R9dddd", 7);
BENCHMARK_CAPTURE(Walk, twisting, "dX9Y8[id][od]d", 8);
BENCHMARK_CAPTURE(Walk, echoing, "dlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrd", 14);
BENCHMARK_CAPTURE(Walk, nesting, "d[[[[l]]]][[[[r]]]]d", 14);

// The turtle's arguments: headings of a few turns (the short reduction),
// and of a plant whose heading has run up to 10^9 degrees (the 2/pi one).
std::vector<double> Angles(float degrees) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> heading(-degrees, degrees);
  std::vector<double> angles;
  for (int i = 0; i < 4096; ++i) {
    angles.push_back(arbolith::ExtMulToDouble(heading(rng), arbolith::kDegree));
  }
  return angles;
}

template <typename F>
void RunAngles(benchmark::State& state, F f) {
  const std::vector<double> angles = Angles(static_cast<float>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    double r = f(angles[i++ & 4095]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// The turtle's extended arithmetic, one implementation per run: a draw's
// sum, a modifier's scaling (normal fields, and the smallest subnormal a
// shrinking seed gets stuck at), and the argument of sine.
struct ExtOperands {
  std::vector<float> a, b, c;
};

const ExtOperands& ExtValues() {
  static const ExtOperands values = [] {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> length(0.01f, 10.0f);
    ExtOperands v;
    for (int i = 0; i < 4096; ++i) {
      v.a.push_back(length(rng));
      v.b.push_back(unit(rng));
      v.c.push_back(coordinate(rng));
    }
    return v;
  }();
  return values;
}

template <float (*MulAdd)(float, float, float)>
void BM_ExtMulAddToFloat(benchmark::State& state) {
  const ExtOperands& v = ExtValues();
  std::size_t i = 0;
  float tiny = 1.4e-45f;  // the smallest subnormal
  const bool subnormal = state.range(0) != 0;
  for (auto _ : state) {
    const std::size_t k = i++ & 4095;
    benchmark::DoNotOptimize(MulAdd(subnormal ? tiny : v.a[k], v.b[k], v.c[k]));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Sin(benchmark::State& state) {
  RunAngles(state, [](double x) { return arbolith::Sin(x); });
}
void BM_Cos(benchmark::State& state) {
  RunAngles(state, [](double x) { return arbolith::Cos(x); });
}
void BM_SinCos(benchmark::State& state) {
  RunAngles(state, [](double x) {
    double s, c;
    arbolith::SinCos(x, &s, &c);
    return s + c;
  });
}
// The plain-double estimate the direction cache decides most floats from.
void BM_EstimateSinCos(benchmark::State& state) {
  RunAngles(state, [](double x) {
    double s = 0, c = 0;
    arbolith::EstimateSinCos(x, &s, &c);
    return s + c;
  });
}
// A new heading on every call, as in a seed that turns before every draw.
void BM_DirectionNewHeading(benchmark::State& state) {
  arbolith::DirectionCache cache;
  arbolith::Heading h;
  unsigned i = 0;
  for (auto _ : state) {
    // Kept below a million degrees, as in a plant of a million turns.
    h.xzarc = (i++ & 0x7fff) == 0 ? 90 : h.xzarc + 30;
    benchmark::DoNotOptimize(cache.Get(h));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectionNewHeading);
// The platform's, for comparison; the compiler may fuse the pair into one
// call of its sincos.
void BM_StdSin(benchmark::State& state) {
  RunAngles(state, [](double x) { return std::sin(x); });
}
void BM_StdCos(benchmark::State& state) {
  RunAngles(state, [](double x) { return std::cos(x); });
}
void BM_StdSinAndCos(benchmark::State& state) {
  RunAngles(state, [](double x) { return std::sin(x) + std::cos(x); });
}
BENCHMARK(BM_Sin)->Arg(720)->Arg(1000000000);
BENCHMARK(BM_Cos)->Arg(720)->Arg(1000000000);
BENCHMARK(BM_SinCos)->Arg(720)->Arg(1000000000);
BENCHMARK(BM_EstimateSinCos)->Arg(720);
BENCHMARK(BM_StdSin)->Arg(720)->Arg(1000000000);
BENCHMARK(BM_StdCos)->Arg(720)->Arg(1000000000);
BENCHMARK(BM_StdSinAndCos)->Arg(720)->Arg(1000000000);

template <float (*Scale)(float, float)>
void BM_ExtScaleByTenths(benchmark::State& state) {
  // A chain, as a modifier repeated on every level: 0.9 of the smallest
  // subnormal rounds back to it; 0.9 and 10/9 of a normal field alternate.
  float field = state.range(0) != 0 ? 1.4e-45f : 1.0f;
  const bool subnormal = state.range(0) != 0;
  float factor = 9;
  for (auto _ : state) {
    field = Scale(field, factor);
    if (!subnormal) factor = factor == 9 ? 11.111111f : 9;
    benchmark::DoNotOptimize(field);
  }
  state.SetItemsProcessed(state.iterations());
}

template <double (*Mul)(double, double)>
void BM_ExtMulToDouble(benchmark::State& state) {
  const ExtOperands& v = ExtValues();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Mul(v.c[i++ & 4095], 0.0174532925));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_ExtMulAddToFloat, arbolith::soft::MulAddToFloat)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_ExtScaleByTenths, arbolith::soft::ScaleByTenths)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_ExtMulToDouble, arbolith::soft::MulToDouble);
#if defined(ARBOLITH_X87_LONG_DOUBLE)
BENCHMARK_TEMPLATE(BM_ExtMulAddToFloat, arbolith::x87::MulAddToFloat)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_ExtScaleByTenths, arbolith::x87::ScaleByTenths)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_ExtMulToDouble, arbolith::x87::MulToDouble);
#endif

}  // namespace

BENCHMARK_MAIN();
