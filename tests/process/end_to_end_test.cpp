// The built program, driven through pipes in a fresh folder: what only a
// process shows (the file on disk while the dialogue waits, a console that
// goes away, peak memory). The golden dialogues, with the input left open,
// a file that cannot be opened or written and a console closed from the
// start, run this way in whole_run_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kDepthPrompt;
using arbolith_test::kExit;
using arbolith_test::kHeader;
using arbolith_test::kSeedPrompt;
using arbolith_test::SceneOf;

using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;

TEST(Program, AnOldFileIsReplacedCompletely) {
  TempFolder folder;
  {
    std::ofstream old(folder.File("Plant.inc"), std::ios::binary);
    old << std::string(5000, '#');
  }
  const Outcome o = RunWith(folder.Path(), "xyz\n1\nq\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ReadFile(folder.File("Plant.inc")), SceneOf(""));
}

TEST(Program, TheFileIsEmptyDuringTheDialogueAndEachPromptIsShownFirst) {
  TempFolder folder;
  Program p(folder.Path());
  // Answer only once the prompt is on the screen: this hangs if it is not.
  ASSERT_TRUE(p.WaitFor(kSeedPrompt, 10000));
  struct stat st {};
  ASSERT_EQ(stat(folder.File("Plant.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  p.Type("d[ld]d\n");
  ASSERT_TRUE(p.WaitFor(kDepthPrompt, 10000));
  p.Type("1\n");
  ASSERT_TRUE(p.WaitFor(kExit, 10000));
  ASSERT_EQ(stat(folder.File("Plant.inc").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);  // three records, less than a block: none is written yet
  p.Type("q\n");
  const Outcome o = p.Finish(10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, kSeedPrompt + kDepthPrompt + "d[ld]d" + kExit);
  const std::string scene = ReadFile(folder.File("Plant.inc"));
  EXPECT_EQ(scene.substr(scene.size() - 4), "}\r\n}");
}

TEST(Program, WithoutItsConsoleThePlantStillCompletes) {
  // When standard output goes away, the console text is dropped, the run
  // goes on to the end, the scene file is complete and the status is 0.
  for (auto how : {arbolith_test::Stdout::kClosedPipe, arbolith_test::Stdout::kClosedDescriptor}) {
    TempFolder folder;
    arbolith_test::Options options;
    options.out = how;
    Program p(folder.Path(), options);
    p.Type("d[ld][rd]d\n5\nq\n");
    p.EndInput();
    const Outcome o = p.Finish(30000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 0);
    const std::string scene = ReadFile(folder.File("Plant.inc"));
    ASSERT_GT(scene.size(), kHeader.size());
    EXPECT_EQ(scene.substr(0, kHeader.size()), kHeader);  // no console text in the file
    EXPECT_EQ(scene.back(), '}');
    EXPECT_EQ(arbolith_test::CountRecords(scene), 1024u);
  }
}

// The program's folder in /proc, opened while it runs or waits unreaped,
// so that it names that process and no other: once the process is reaped
// its number is free, and on a busy machine (pid_max is often 32,768)
// another process, even another run of the program, may take it while a
// watch still reads; the folder then answers nothing.
class ProcFolder {
 public:
  explicit ProcFolder(pid_t pid)
      : fd_(open(("/proc/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~ProcFolder() {
    if (fd_ >= 0) close(fd_);
  }
  ProcFolder(const ProcFolder&) = delete;
  ProcFolder& operator=(const ProcFolder&) = delete;
  // The text of its status file; empty once the process has gone.
  std::string Status() const {
    std::string text;
    const int fd = fd_ < 0 ? -1 : openat(fd_, "status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return text;
  }

 private:
  int fd_;
};

// The peak of resident memory (VmHWM) of a process once it runs the
// program itself, from /proc: the wait's rusage cannot tell it, since a
// child's peak starts from what this process held when it forked. 0 while
// the process is not yet the program (before its exec) or has gone.
long PeakKib(const ProcFolder& process) {
  std::istringstream status(process.Status());
  std::string line;
  bool program = false;
  while (std::getline(status, line)) {
    if (line == "Name:\tarbolith") program = true;
    if (program && line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The largest of PeakKib, read every millisecond until done is set.
long WatchPeakKib(const ProcFolder& process, const std::atomic<bool>& done) {
  long peak = 0;
  while (!done.load()) {
    peak = std::max(peak, PeakKib(process));
    usleep(1000);
  }
  return peak;
}

// The program given input up to its exit prompt, then "q": the peak of
// its resident memory over the whole run. The high-water mark, read while
// the program waits at its exit prompt, already holds the growth's peak,
// however short the run; the watch covers what comes after, to the end.
struct Peaked {
  Outcome outcome;
  bool asked;  // the exit prompt came
  long kib;
};
Peaked RunForPeak(const std::string& folder, const arbolith_test::Options& options,
                  const std::string& input) {
  Program p(folder, options);
  const ProcFolder process(p.Pid());
  std::atomic<bool> done{false};
  long after = 0;
  std::thread watch([&] { after = WatchPeakKib(process, done); });
  p.Type(input);
  Peaked r;
  r.asked = p.WaitFor(kExit, 120000);
  r.kib = PeakKib(process);
  p.Type("q\n");
  p.EndInput();
  r.outcome = p.Finish(120000);
  done = true;
  watch.join();
  r.kib = std::max(r.kib, after);
  return r;
}

// A FIFO in a file's place whose reader takes 64 KiB every 2 ms, far
// slower than the program writes: every batch the program may hold is
// held, as when its writer finds no processor on a loaded machine.
class SlowReader {
 public:
  explicit SlowReader(const std::string& path) : path_(path) {
    // Open without waiting, so that the program finds a reader at once.
    early_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_ = std::thread([this] {
      const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // once the program has its end
      close(early_);
      std::vector<char> buf(64 * 1024);
      ssize_t n;
      while (fd >= 0 && (n = read(fd, buf.data(), buf.size())) > 0) {
        got.append(buf.data(), static_cast<std::size_t>(n));
        usleep(2000);
      }
      if (fd >= 0) close(fd);
    });
  }
  ~SlowReader() {
    if (thread_.joinable()) Join();
  }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;
  // After the program's end; a program that never opened the FIFO is
  // stood in for, so that the reader's open returns.
  void Join() {
    const int stand_in = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (stand_in >= 0) close(stand_in);
    thread_.join();
  }
  std::string got;

 private:
  std::string path_;
  int early_ = -1;
  std::thread thread_;
};

TEST(Program, PeakMemoryDoesNotGrowWithThePlant) {
  // Written on a thread of its own, the file has a few batches in hand;
  // written in place, one. Either way the peak is the same at depth 8 (6
  // MB, all its buffers used) as at depth 10 (100 MB), and below 8 MiB;
  // and so it is for a nesting that never closes, whose branch stack grows
  // at depth 15 from 61,440 states to its limit of 65,535 (3 MB of file).
  struct Run {
    const char* input;
    std::size_t lines;  // of the scene file; 0: not counted
  };
  const Run runs[] = {
      {"d[ld][rd]d\n8\n", 0},
      {"d[ld][rd]d\n10\n", 6u + 1048576u},
      {"[d[d\n15\n", 6u + 32768u},
  };
  for (const bool one_processor : {false, true}) {
    SCOPED_TRACE(one_processor ? "in place" : "alongside");
    long peak[3] = {};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(runs[i].input);
      TempFolder folder;
      arbolith_test::Options options;
      options.one_processor = one_processor;
      const Peaked r = RunForPeak(folder.Path(), options, runs[i].input);
      ASSERT_TRUE(r.asked) << "no exit prompt";
      ASSERT_EQ(r.outcome.status, 0);
      peak[i] = r.kib;
      if (runs[i].lines != 0) {
        const std::string scene = ReadFile(folder.File("Plant.inc"));
        std::size_t lines = 0;
        for (char c : scene) lines += c == '\n';
        EXPECT_EQ(lines, runs[i].lines);
        EXPECT_EQ(scene.back(), '}');
      }
    }
    // Under an emulator the process is the emulator's, and AddressSanitizer's
    // shadow and quarantine are memory of their own.
#if !defined(ARBOLITH_UNDER_EMULATOR)
    if (!arbolith_test::kAddressSanitizer) {
      for (long kib : peak) ASSERT_GT(kib, 0);
      // The large plant's note on standard error touches some more of the
      // libraries: about half a megabyte.
      EXPECT_LE(peak[1], peak[0] + 1024) << peak[0] << " KiB at depth 8";
      EXPECT_LE(peak[1], 8 * 1024);
      // The whole branch stack, 65,535 states, is resident at once; while it
      // grew, the old block and the new one never were.
      EXPECT_LE(peak[2], 8 * 1024) << peak[0] << " KiB for the bush";
    }
#endif
  }
}

TEST(Program, PeakMemoryWithMeshFilesStaysBelow8MiB) {
  // The deepest nesting that never closes holds its whole branch stack,
  // and beside it every output's buffers and threads: the scene file's,
  // a mesh file's writer, or a mesh file alone with its own crew or
  // writer thread. On all the processors the caller may use, where each
  // takes what threads it can.
  const std::vector<std::vector<std::string>> outputs = {
      {"-o", "p.inc", "-o", "p.glb", "-o", "p.obj", "-o", "q.glb", "-o", "q.obj"},
      {"-o", "p.inc", "-o", "p.glb", "-o", "p.obj"},
      {"-o", "p.inc", "-o", "p.obj"},
      {"-o", "p.inc", "-o", "p.glb"},
      {"-o", "p.obj"},
      {"-o", "p.glb"},
  };
  for (const auto& arguments : outputs) {
    std::string named;
    for (const std::string& a : arguments) named += a + " ";
    SCOPED_TRACE(named);
    TempFolder folder;
    arbolith_test::Options options;
    options.arguments = arguments;
    const Peaked r = RunForPeak(folder.Path(), options, "[d[d\n16\n");
    ASSERT_TRUE(r.asked) << "no exit prompt";
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.errors;
    const long peak = r.kib;
    for (std::size_t i = 1; i < arguments.size(); i += 2) {
      EXPECT_GT(ReadFile(folder.File(arguments[i])).size(), 1000000u) << arguments[i];
    }
#if !defined(ARBOLITH_UNDER_EMULATOR)
    if (!arbolith_test::kAddressSanitizer) {
      ASSERT_GT(peak, 0);
      EXPECT_LE(peak, 8 * 1024);
    }
#endif
  }
}

// A run whose file `held` is a FIFO that a reader far slower than the
// program takes, so that every buffer of the run is in use at once while
// the deepest nesting that never closes holds its whole branch stack.
struct HeldUp {
  const char* named;
  std::vector<std::string> arguments;
  const char* input;
  const char* held;   // the FIFO's name
  std::size_t lines;  // of the held file
  char last;          // its last byte
  long most_kib;      // the peak's bound
};
void ExpectPeakHeldUpBelow8MiB(const HeldUp& c) {
  SCOPED_TRACE(c.named);
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File(c.held).c_str(), 0644), 0);
  SlowReader reader(folder.File(c.held));
  arbolith_test::Options options;
  options.arguments = c.arguments;
  const Peaked r = RunForPeak(folder.Path(), options, c.input);
  reader.Join();
  ASSERT_TRUE(r.asked) << "no exit prompt";
  ASSERT_EQ(r.outcome.status, 0) << r.outcome.errors;
  EXPECT_EQ(static_cast<std::size_t>(std::count(reader.got.begin(), reader.got.end(), '\n')),
            c.lines);
  ASSERT_FALSE(reader.got.empty());
  EXPECT_EQ(reader.got.back(), c.last);
#if !defined(ARBOLITH_UNDER_EMULATOR)
  if (!arbolith_test::kAddressSanitizer) {
    ASSERT_GT(r.kib, 0);
    EXPECT_LE(r.kib, c.most_kib);
  }
#endif
}

TEST(Program, PeakMemoryWithTheSceneFileHeldUpStaysBelow8MiB) {
  // The scene file alone, and beside four mesh files.
  const HeldUp cases[] = {
      {"the scene file alone", {}, "[d[d\n15\n", "Plant.inc", 6u + 32768u, '}', 8 * 1024},
      {"beside four mesh files",
       {"-o", "p.inc", "-o", "p.glb", "-o", "p.obj", "-o", "q.glb", "-o", "q.obj"},
       "[d[d\n16\n",
       "p.inc",
       6u + 65536u,
       '}',
       8 * 1024},
  };
  for (const HeldUp& c : cases) ExpectPeakHeldUpBelow8MiB(c);
}

TEST(Program, PeakMemoryWithAMeshFileHeldUpStaysBelow8MiB) {
  // An .obj alone, its crew's every text room formed while the batch
  // waits; and beside a .glb, which cannot be a FIFO (it is finished by
  // writing its start again) but is written in place beside the .obj, so
  // that it waits with it. Each keeps a margin below 8 MiB for the
  // libraries' pages, which land differently run to run.
  const long bound = 8 * 1024 - 128;
  const HeldUp cases[] = {
      {"an .obj alone", {"-o", "p.obj"}, "[d[d\n16\n", "p.obj", 3407876u, '\n', bound},
      {"an .obj beside a .glb", {"-o", "p.glb", "-o", "p.obj"}, "[d[d\n16\n", "p.obj", 3407876u,
       '\n', bound},
  };
  for (const HeldUp& c : cases) ExpectPeakHeldUpBelow8MiB(c);
}

TEST(Program, PeakMemoryOfAnLSystemDoesNotGrowWithItsWord) {
  // Fig. 1.24d, walked without its word: at n = 14 (9,533,170 segments,
  // some 0.9 GB of scene text into a device that throws it away) it peaks
  // where it does at n = 11 (350,198 segments, every buffer of the writing
  // already in use), below 8 MiB. The peak is read while it runs, every
  // millisecond, to its end.
  TempFolder folder;
  std::ofstream(folder.File("fig.txt"), std::ios::binary)
      << "n = 5\ndelta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n";
  long peak[2] = {};
  const char* const steps[2] = {"11", "14"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(steps[i]);
    arbolith_test::Options options = arbolith_test::WithArguments(
        {"-q", "-l", folder.File("fig.txt"), "-d", steps[i], "-o", "-"});
    options.out = arbolith_test::Stdout::kNull;
    Program p(folder.Path(), options);
    const ProcFolder process(p.Pid());
    std::atomic<bool> done{false};
    long watched = 0;
    std::thread watch([&] { watched = WatchPeakKib(process, done); });
    p.EndInput();
    const Outcome o = p.Finish(120000);
    done = true;
    watch.join();
    ASSERT_EQ(o.status, 0) << o.errors;
    peak[i] = watched;
  }
#if !defined(ARBOLITH_UNDER_EMULATOR)
  if (!arbolith_test::kAddressSanitizer) {
    ASSERT_GT(peak[0], 0);
    EXPECT_LE(peak[1], peak[0] + 1024) << peak[0] << " KiB at n = 11";
    EXPECT_LE(peak[1], 8 * 1024);
  }
#endif
}

}  // namespace
