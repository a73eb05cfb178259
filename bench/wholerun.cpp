// Whole-run figures: the real program on a large plant against the floor,
// the time to write the same bytes to the same folder in 512-byte write()
// calls. Runs both alternately and prints medians.
//
//   arbolith_wholerun [folder] [seed] [depth] [repeats]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

// steady_clock never runs backwards, but its zero point is arbitrary, so only the difference
// between two calls means anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One finished child process: wall time in seconds and its peak memory in KiB.
struct Run {
  double seconds;
  long peak_kib;
};

// The program with the answers on a pipe and its console on /dev/null.
Run RunProgram(const std::string& folder, const std::string& answers) {
  arbolith_test::Options options;
  options.out = arbolith_test::Stdout::kNull;
  // The clock starts before the program is constructed and stops after finish(), so start-up,
  // typing the answers and exit all count towards the run.
  const double start = Now();
  arbolith_test::Program program(folder, options);
  if (!program.type(answers, -1)) std::exit(2);
  program.endinput();
  const arbolith_test::Outcome outcome = program.finish(-1);
  const double seconds = Now() - start;
  // A failed run ends the benchmark, so its time never enters a median.
  if (outcome.status != 0) {
    std::fprintf(stderr, "arbolith failed with status %d\n", outcome.status);
    std::exit(1);
  }
  return Run{seconds, outcome.peak_kib};
}

// Writes `bytes` bytes in 512-byte calls and returns the seconds taken, with open and close
// included.
double Floor(const std::string& folder, std::size_t bytes) {
  static char block[512];
  // Filled before the clock starts, so touching the block's memory for the first time is not
  // timed.
  std::fill(block, block + sizeof block, 'x');
  const std::string path = folder + "/floor.bin";
  const double start = Now();
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(2);
  for (std::size_t done = 0; done < bytes;) {
    // The last call takes the remainder: 1300 bytes go out as 512, 512 and 276.
    const std::size_t n = std::min(sizeof block, bytes - done);
    // A short write counts as a failure too, since the floor must cover exactly the bytes asked
    // for.
    if (write(fd, block, n) != static_cast<ssize_t>(n)) std::exit(2);
    done += n;
  }
  close(fd);
  const double seconds = Now() - start;
  // Deleted after the time is taken, so the next floor creates its file anew and the delete is not
  // charged to this one.
  unlink(path.c_str());
  return seconds;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::size_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Counts newlines in 64 KiB blocks and takes off six that are not segments: 1,048,582 newlines
// give 1,048,576.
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

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const std::string seed = argc > 2 ? argv[2] : "d[ld][rd]d";
  const std::string depth = argc > 3 ? argv[3] : "10";
  const int repeats = argc > 4 ? std::atoi(argv[4]) : 7;
  const std::string answers = seed + "\n" + depth + "\nq\n";
  const std::string scene = folder + "/Plant.inc";

  const Run one = RunProgram(folder, "d\n1\nq\n");
  RunProgram(folder, answers);  // warm the file system and the page cache
  // Measured now, because each round below deletes the scene before its run, and Floor needs the
  // size.
  const std::size_t bytes = FileSize(scene);
  const std::size_t segments = Segments(scene);

  std::vector<double> runs;
  std::vector<double> floors;
  long peak = 0;
  for (int i = 0; i < repeats; ++i) {
    // Both start on a new file: emptying the last run's 100 MB would
    // otherwise be timed for the program and not for the floor.
    unlink(scene.c_str());
    const Run r = RunProgram(folder, answers);
    runs.push_back(r.seconds);
    // Memory is reported as the highest of the runs, while times are reported as medians.
    peak = std::max(peak, r.peak_kib);
    floors.push_back(Floor(folder, bytes));
  }
  // Three levels less, 7 for the default 10, to show how peak memory changes with depth.
  const Run shallow =
      RunProgram(folder, seed + "\n" + std::to_string(std::atoi(depth.c_str()) - 3) + "\nq\n");
  unlink(scene.c_str());

  const double run = Median(runs);
  const double floor = Median(floors);
  std::printf("seed \"%s\" depth %s: %zu segments, %.1f MB, %d runs each\n", seed.c_str(),
              depth.c_str(), segments, static_cast<double>(bytes) / 1e6, repeats);
  std::printf("| figure | median |\n|---|---|\n");
  std::printf("| whole run | %.3f s |\n", run);
  std::printf("| segments per second | %.2f million |\n",
              static_cast<double>(segments) / run / 1e6);
  std::printf("| MB per second | %.0f |\n", static_cast<double>(bytes) / run / 1e6);
  std::printf("| floor: same bytes in 512-byte write() calls | %.3f s |\n", floor);
  // A ratio of the two medians, not a median of per-round ratios.
  std::printf("| run / floor | %.2f |\n", run / floor);
  std::printf("| peak resident memory, this plant | %ld KiB |\n", peak);
  std::printf("| peak resident memory, depth %d | %ld KiB |\n", std::atoi(depth.c_str()) - 3,
              shallow.peak_kib);
  std::printf("| peak resident memory, one segment | %ld KiB |\n", one.peak_kib);
  return 0;
}
