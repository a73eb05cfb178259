// Whole-run figures: the real program on large plants of every seed family
// against each plant's floors, the time to write the same bytes to the same
// folder in 1 MiB write() calls (the page cache's own limit) and in 512-byte
// ones (the old cadence of the file's blocks). Runs the three alternately
// and prints medians in a table.
//
//   arbolith_whole_run [folder] [repeats]               every family, then the
//                                                       bush as .glb and .obj
//   arbolith_whole_run folder seed depth [repeats]      one seed
//   arbolith_whole_run folder --meshes [repeats]        the bush as .glb and .obj
//   arbolith_whole_run folder --floor bytes             the floor alone, once: its
//                                                       seconds (for scripts/bench-lsystem)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
  double seconds;
  long peak_kib;
};

// The program with the answers on a pipe (or its arguments) and its
// console on /dev/null.
Run RunProgram(const std::string& folder, const std::string& answers,
               std::vector<std::string> arguments = {}) {
  arbolith_test::Options options;
  options.arguments = std::move(arguments);
  options.out = arbolith_test::Stdout::kNull;
  // The families' plants are large and slow on purpose.
  options.file_size_limit = -1;
  options.cpu_limit = -1;
  options.wall_limit_ms = -1;
  const double start = Now();
  arbolith_test::Program program(folder, options);
  if (!program.Type(answers, -1)) std::exit(2);
  program.EndInput();
  const arbolith_test::Outcome outcome = program.Finish(-1);
  const double seconds = Now() - start;
  if (outcome.status != 0) {
    std::fprintf(stderr, "arbolith failed with status %d\n", outcome.status);
    std::exit(1);
  }
  return Run{seconds, outcome.peak_kib};
}

// The same number of bytes written in calls of `call` bytes.
double Floor(const std::string& folder, std::size_t bytes, std::size_t call) {
  static std::vector<char> block;
  block.assign(call, 'x');                         // before the clock starts, faulted in
  const std::string path = folder + "/floor.bin";  // left for the next Settle
  const double start = Now();
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(2);
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t n = std::min(call, bytes - done);
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::exit(2);
    done += n;
  }
  close(fd);
  return Now() - start;
}

// Both sides of a pair start alike: the other side's file deleted and
// everything written back. Otherwise the run after a large delete pays for
// freeing its blocks (docs/performance.md has the cost) and for the writeback
// still under way, which the floor, started right after the program's
// run, did not.
void Settle(const std::string& other) {
  unlink(other.c_str());
  sync();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::size_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

std::size_t Segments(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::size_t lines = 0;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    lines += static_cast<std::size_t>(std::count(buf, buf + n, '\n'));
  }
  std::fclose(f);
  return lines - 6;
}

// A seed family: a kind of plant users type, each with its own costs.
struct Family {
  const char* name;
  const char* seed;
  int depth;
  const char* why;
};

// Each family stresses another part of the run; a new lever should be
// measured on all of them, since a change that helps one can cost another.
const Family kFamilies[] = {
    {"bush", "d[ld][rd]d", 10, "few headings and radii: the caches nearly always hit"},
    {"turning", "ldldldld", 10, "a new heading at every draw: two sines and cosines each"},
    {"shrinking", "L9R9dddd", 10, "length and radius stuck at the smallest subnormal"},
    {"twisting", "dX9Y8[id][od]d", 9, "scaled angles on every level"},
    {"echoing", "dlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrlrd", 19,
     "eighteen turns echoed for each segment"},
    {"nesting", "d[[[[l]]]][[[[r]]]]d", 19, "eight states saved and restored per segment"},
};

struct Figures {
  std::vector<double> runs;
  std::vector<double> floors;      // 1 MiB calls
  std::vector<double> ratios;      // run / floor, pair by pair
  std::vector<double> old_floors;  // 512-byte calls
  std::vector<double> old_ratios;  // run / that floor
  std::size_t bytes = 0;
  std::size_t segments = 0;
  long peak_kib = 0;
  long shallow_peak_kib = 0;
};

std::string Answers(const std::string& seed, int depth) {
  return seed + "\n" + std::to_string(depth) + "\nq\n";
}

// The bush at depth 10 written as each mesh format from the command line,
// each against its own floor: the same bytes in 1 MiB calls, alternating.
void MeshFigures(const std::string& folder, int repeats) {
  struct Format {
    const char* file;
    std::vector<double> runs, floors, ratios;
    std::size_t bytes = 0;
    long peak_kib = 0;
  };
  Format formats[] = {{"Plant.glb", {}, {}, {}}, {"Plant.obj", {}, {}, {}}};
  const std::string floor_file = folder + "/floor.bin";
  const auto arguments = [](const char* file) {
    return std::vector<std::string>{"-q", "-s", "d[ld][rd]d", "-d", "10", "-o", file};
  };
  for (Format& f : formats) {  // warms the cache, and gives the bytes
    RunProgram(folder, "", arguments(f.file));
    f.bytes = FileSize(folder + "/" + f.file);
    unlink((folder + "/" + f.file).c_str());
  }
  for (int i = 0; i < repeats; ++i) {
    for (Format& f : formats) {
      const std::string path = folder + "/" + f.file;
      Settle(floor_file);
      const Run r = RunProgram(folder, "", arguments(f.file));
      f.peak_kib = std::max(f.peak_kib, r.peak_kib);
      Settle(path);
      const double floor = Floor(folder, f.bytes, 1 << 20);
      f.runs.push_back(r.seconds);
      f.floors.push_back(floor);
      f.ratios.push_back(r.seconds / floor);
    }
  }
  unlink(floor_file.c_str());
  std::printf(
      "\nThe bush d[ld][rd]d at depth 10 (1,048,576 segments) as a mesh file, %d alternating "
      "rounds; medians, and the ratios' lowest and highest\n"
      "| file | MB | run s | 1 MiB floor s | run / floor | peak KiB |\n|---|---|---|---|---|---|\n",
      repeats);
  for (const Format& f : formats) {
    std::printf("| %s | %.1f | %.3f | %.3f | %.2f (%.2f-%.2f) | %ld |\n", f.file,
                static_cast<double>(f.bytes) / 1e6, Median(f.runs), Median(f.floors),
                Median(f.ratios), *std::min_element(f.ratios.begin(), f.ratios.end()),
                *std::max_element(f.ratios.begin(), f.ratios.end()), f.peak_kib);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  std::vector<Family> families;
  int repeats = 7;
  if (argc == 4 && std::string(argv[2]) == "--floor") {
    std::printf("%.6f\n", Floor(folder, std::strtoull(argv[3], nullptr, 10), 1 << 20));
    return 0;
  }
  if (argc > 2 && std::string(argv[2]) == "--meshes") {
    MeshFigures(folder, argc > 3 ? std::atoi(argv[3]) : repeats);
    return 0;
  }
  if (argc > 3) {
    static std::string seed = argv[2];
    families.push_back(Family{"given", seed.c_str(), std::atoi(argv[3]), ""});
    if (argc > 4) repeats = std::atoi(argv[4]);
  } else {
    families.assign(std::begin(kFamilies), std::end(kFamilies));
    if (argc > 2) repeats = std::atoi(argv[2]);
  }
  const std::string scene = folder + "/Plant.inc";

  const Run one = RunProgram(folder, "d\n1\nq\n");
  std::vector<Figures> figures(families.size());
  std::vector<double> startups;  // a one-segment plant: the fixed cost in every run
  for (std::size_t f = 0; f < families.size(); ++f) {
    // Warms the file system and the page cache, and gives the bytes the
    // floor must write.
    RunProgram(folder, Answers(families[f].seed, families[f].depth));
    figures[f].bytes = FileSize(scene);
    figures[f].segments = Segments(scene);
    figures[f].shallow_peak_kib =
        RunProgram(folder, Answers(families[f].seed, families[f].depth - 3)).peak_kib;
  }
  // Round after round, every family once, each run followed by its floor,
  // so that a drift in the machine's speed touches every pair alike.
  const std::string floor_file = folder + "/floor.bin";
  for (int i = 0; i < repeats; ++i) {
    // Both start on a new file: emptying the last run's file would
    // otherwise be timed for the program and not for the floor.
    unlink(scene.c_str());
    Settle(floor_file);
    startups.push_back(RunProgram(folder, "d\n1\nq\n").seconds);
    for (std::size_t f = 0; f < families.size(); ++f) {
      Figures& g = figures[f];
      unlink(scene.c_str());
      Settle(floor_file);
      const Run r = RunProgram(folder, Answers(families[f].seed, families[f].depth));
      g.peak_kib = std::max(g.peak_kib, r.peak_kib);
      Settle(scene);
      const double floor = Floor(folder, g.bytes, 1 << 20);
      Settle(floor_file);
      const double old_floor = Floor(folder, g.bytes, 512);
      g.runs.push_back(r.seconds);
      g.floors.push_back(floor);
      g.ratios.push_back(r.seconds / floor);
      g.old_floors.push_back(old_floor);
      g.old_ratios.push_back(r.seconds / old_floor);
    }
  }
  unlink(scene.c_str());
  unlink(floor_file.c_str());

  std::printf(
      "%d alternating rounds of each (run, 1 MiB floor, 512-byte floor); medians, and the "
      "ratios' lowest and highest; peak memory at depth and at depth - 3\n",
      repeats);
  std::printf(
      "| family | seed | depth | segments | MB | run s | 1 MiB floor s | run / 1 MiB floor | "
      "512-byte floor s | run / 512-byte floor | peak KiB | peak KiB, depth - 3 |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (std::size_t f = 0; f < families.size(); ++f) {
    const Figures& g = figures[f];
    std::printf(
        "| %s | `%s` | %d | %zu | %.1f | %.3f | %.3f | %.2f (%.2f-%.2f) | %.3f | %.2f | %ld | "
        "%ld |\n",
        families[f].name, families[f].seed, families[f].depth, g.segments,
        static_cast<double>(g.bytes) / 1e6, Median(g.runs), Median(g.floors), Median(g.ratios),
        *std::min_element(g.ratios.begin(), g.ratios.end()),
        *std::max_element(g.ratios.begin(), g.ratios.end()), Median(g.old_floors),
        Median(g.old_ratios), g.peak_kib, g.shallow_peak_kib);
  }
  std::printf("one segment: %.4f s, peak resident memory %ld KiB\n", Median(startups),
              one.peak_kib);
  if (argc <= 3) MeshFigures(folder, repeats);
  return 0;
}
