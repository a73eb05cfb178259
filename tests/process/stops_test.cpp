// Stops as the world sends them: GNU timeout's two copies of one signal, a
// terminal that closes, a console nobody reads, and a deliberate second
// signal on a run whose file is stuck. One event must end in one whole
// file; only a signal well after the first may cut it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::ReadFile;
using arbolith_test::SceneFault;
using arbolith_test::TempFolder;

// A plant that never finishes (a thousand million segments).
const std::string kEndless = "d[ld][rd]d\n15\n";

// Every stop is tried on both paths: with the file written on a thread of
// its own, whose signals are blocked, and in place on one processor, where
// the stop meets the main thread in the middle of a write.
struct Path {
  const char* name;
  bool one_processor;
};
const Path kPaths[] = {{"alongside", false}, {"in place, on one processor", true}};

// After a stop the console shows the plant's echo up to its last drawn
// segment, which is the file's last record: empty when so.
std::string EchoFault(const std::string& console, const std::string& scene,
                      const std::string& seed = "d[ld][rd]d", int depth = 15) {
  const std::string echo = arbolith_test::EchoUpTo(seed, depth, arbolith_test::CountRecords(scene));
  return arbolith_test::Parting(console, arbolith_test::kPrompts + echo);
}

using Clock = std::chrono::steady_clock;

long long SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Waits until the file holds at least `bytes`: the plant is growing.
bool GrowsPast(const std::string& path, long long bytes) {
  for (int i = 0; i < 2000; ++i) {
    if (SizeOf(path) >= bytes) return true;
    usleep(5000);
  }
  return false;
}

// Runs body(0) .. body(n - 1), a few at a time.
template <class Body>
void InParallel(int n, Body body, int at_once = 6) {
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < at_once; ++w) {
    workers.emplace_back([&] {
      for (int i; (i = next++) < n;) body(i);
    });
  }
  for (std::thread& t : workers) t.join();
}

// GNU timeout's timer, and the longest the plant grows before it fires.
// Under an emulator on a busy machine the program's start can take most
// of a second, and its plant grows some times slower.
#ifdef ARBOLITH_UNDER_EMULATOR
const char* const kTimer = "2";
constexpr int kTimerMs = 2000;
constexpr int kGrowScale = 4;
#else
const char* const kTimer = "0.3";
constexpr int kTimerMs = 300;
constexpr int kGrowScale = 1;
#endif

TEST(Stops, TimeoutsTwoCopiesOfOneSignalEndInAWholeFile) {
  const char* const timeout = "/usr/bin/timeout";
  if (access(timeout, X_OK) != 0) GTEST_SKIP() << "no GNU timeout";
  // GNU timeout signals the program, then its own process group, which the
  // program is in: two copies microseconds apart.
  const std::vector<std::string> kinds[] = {{}, {"-s", "INT"}, {"-s", "HUP"}};
  // The three kinds at once, each path on every other run: the runs wait
  // on their timers and their files, not on the processors.
  std::atomic<int> grown[3][2] = {};
  InParallel(150, [&](int run) {
    const int k = run % 3, i = run / 3;
    const Path& path = kPaths[i % 2];
    SCOPED_TRACE(std::string(kinds[k].empty() ? "TERM" : kinds[k][1]) + ", " + path.name +
                 ", run " + std::to_string(i));
    TempFolder folder;
    Options options;
    options.program = timeout;
    options.arguments = kinds[k];
    // The timer runs from the start, and the plant grows from the depth's
    // line, typed once the program asks for it (its handlers are in place
    // by then: before, a signal is the end of it) and a few milliseconds
    // (natively) before the stop: long enough to meet the plant growing, short enough
    // that the files stay some megabytes.
    options.arguments.push_back(kTimer);
    options.arguments.push_back(arbolith_test::kProgram);
    options.one_processor = path.one_processor;
    const Clock::time_point start = Clock::now();
    Program p(folder.Path(), options);
    p.Type("d[ld][rd]d\n");
    if (p.WaitFor(arbolith_test::kDepthPrompt, kTimerMs)) {
      const auto grow = std::chrono::microseconds(kGrowScale * (3000 + 500 * (i % 25)));
      std::this_thread::sleep_until(start + std::chrono::milliseconds(kTimerMs) - grow);
    }
    p.Type("15\n");
    const Outcome o = p.Finish(20000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 124);  // timed out, and the program ended
    // A stop before the program set its handlers ends it before it opens
    // the file: no file is no fault, and the count of grown runs below
    // still asks that most stops met a growing plant.
    if (access(folder.File("Plant.inc").c_str(), F_OK) != 0) return;
    const std::string scene = ReadFile(folder.File("Plant.inc"));
    EXPECT_EQ(SceneFault(scene), "") << scene.size() << " bytes";
    if (arbolith_test::CountRecords(scene) == 0) return;
    ++grown[k][i % 2];
    EXPECT_EQ(EchoFault(o.console, scene), "");
  }, 16);  // most of a run is its wait for the timer
  for (int k = 0; k < 3; ++k) {
    for (int way = 0; way < 2; ++way) {
      EXPECT_GT(grown[k][way], 12) << k << ", " << kPaths[way].name;  // most found it growing
    }
  }
}

// A stop while every thread is at work: the walk ahead on a plant that
// meets a new heading at every draw, the record threads (a crew of them
// where the tests' machine has four processors), the writer. The file
// ends after a whole record with the brace, and the console's echo ends
// at that very record: nothing drawn is lost, nothing written twice.
TEST(Stops, AStopWhileTheDirectionsComeAheadEndsInAWholeFile) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempFolder folder;
    Options options;
    options.out = arbolith_test::Stdout::kFile;  // read once the run has ended
    options.out_file = folder.File("console");
    Program p(folder.Path(), options);
    p.Type("ldldldld\n15\n");
    ASSERT_TRUE(GrowsPast(folder.File("Plant.inc"), 3000000));
    kill(p.Pid(), sig);
    const Outcome o = p.Finish(30000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, sig);
    const std::string scene = ReadFile(folder.File("Plant.inc"));
    EXPECT_EQ(SceneFault(scene), "") << scene.size() << " bytes";
    EXPECT_GT(arbolith_test::CountRecords(scene), 30000u);
    EXPECT_EQ(EchoFault(ReadFile(folder.File("console")), scene, "ldldldld", 15), "");
  }
}

TEST(Stops, TheProcessorTimeLimitEndsInAWholeFile) {
  // The kernel sends SIGXCPU at the soft limit and again every second
  // after it: the first is the stop, the repeats are not a second request.
  // One path after the other. A plant of two segments a level would write
  // past the file cap in a second of processor time; 48 length factors
  // a level spend most of it on the walk, and the file stays near 200 MB.
  // The console is thrown away, as its text would be as large; the other
  // stops check it.
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    TempFolder folder;
    Options limited;
    limited.cpu_limit = 1;
    limited.file_size_limit = 4 * arbolith_test::kFileCap;
    limited.one_processor = path.one_processor;
    limited.out = arbolith_test::Stdout::kNull;
    Program p(folder.Path(), limited);
    p.Type("dd" + arbolith_test::Times(48, "L5") + "\n32767\n");
    const Outcome o = p.Finish(30000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, SIGXCPU);
    const std::string scene = ReadFile(folder.File("Plant.inc"));
    EXPECT_EQ(SceneFault(scene), "") << scene.size() << " bytes";
    EXPECT_GT(arbolith_test::CountRecords(scene), 0u);
  }
}

// The program on a pseudo-terminal of its own, as the session leader it is
// under a shell in a terminal window.
class Terminal {
 public:
  explicit Terminal(const std::string& folder, bool one_processor = false) {
    cpu_set_t one;  // formed before the fork, as in the spawner
    CPU_ZERO(&one);
    if (one_processor) {
      cpu_set_t all;
      CPU_ZERO(&all);
      if (sched_getaffinity(0, sizeof all, &all) != 0) std::abort();
      int first = 0;
      while (!CPU_ISSET(first, &all)) ++first;
      CPU_SET(first, &one);
    }
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    // ptsname_r, not ptsname: terminals are made on several threads at
    // once, and ptsname's one buffer would hand one the other's name.
    char slave[128];
    if (ptsname_r(master_, slave, sizeof slave) != 0) std::abort();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      setsid();
      // Killed when the test dies first, as a spawned run is.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
      const int fd = open(slave, O_RDWR);  // the controlling terminal from now on
      if (fd < 0 || chdir(folder.c_str()) != 0) _exit(126);
      if (one_processor && sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXCPU}) signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execl(arbolith_test::kProgram, "arbolith", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    Hangup();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Type(const std::string& text) {
    if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      std::abort();
    }
  }
  // Reads what the program shows, for `ms`.
  void Read(int ms) {
    char buf[65536];
    for (int waited = 0; waited < ms; waited += 10) {
      pollfd p{master_, POLLIN, 0};
      // Once the program has let go of the terminal, reads fail at once.
      if (master_ < 0 || poll(&p, 1, 10) <= 0 || ::read(master_, buf, sizeof buf) <= 0) {
        usleep(10000);
      }
    }
  }
  // Closes the terminal: the kernel hangs it up and signals the session.
  void Hangup() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  pid_t Pid() const { return pid_; }
  // The signal that ended it, 0 for an exit, -1 when it had not ended in
  // `ms`; what it shows meanwhile is read, unless `reading` is false.
  int End(int ms, bool reading = true) {
    for (int waited = 0; waited < ms; waited += 10) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      }
      if (reading) {
        Read(10);
      } else {
        usleep(10000);
      }
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

// Under qemu-user the emulator catches the host's signals and hands them
// to the guest's threads itself, and its start under a busy machine can
// outlast these tests' waits; a terminal's hang-ups there tell of the
// emulator, not of the program, whose native and 32-bit x86 runs hold them.
#ifdef ARBOLITH_UNDER_EMULATOR
constexpr bool kTerminalsTestable = false;
#else
constexpr bool kTerminalsTestable = true;
#endif

TEST(Stops, ATerminalThatClosesEndsInAWholeFile) {
  if (!kTerminalsTestable) GTEST_SKIP() << "terminal signals under an emulator";
  // A shell in the closed terminal passes on a hang-up, and the kernel
  // sends its own just after.
  struct {
    const char* name;
    void (*close)(Terminal& t);
  } const cases[] = {
      {"two hang-ups 0.4 ms apart",
       [](Terminal& t) {
         kill(t.Pid(), SIGHUP);
         usleep(400);
         kill(t.Pid(), SIGHUP);
       }},
      {"a hang-up, then the terminal closed",
       [](Terminal& t) {
         kill(t.Pid(), SIGHUP);
         usleep(400);
         t.Hangup();
       }},
      {"the terminal closed", [](Terminal& t) { t.Hangup(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InParallel(20, [&](int i) {
      SCOPED_TRACE(kPaths[i % 2].name);
      TempFolder folder;
      Terminal t(folder.Path(), kPaths[i % 2].one_processor);
      t.Type(kEndless);
      for (int waited = 0;
           waited < 10000 && SizeOf(folder.File("Plant.inc")) < 100000 * (1 + i % 5);
           waited += 50) {
        t.Read(50);
      }
      c.close(t);
      EXPECT_EQ(t.End(10000), SIGHUP) << "run " << i;
      const std::string scene = ReadFile(folder.File("Plant.inc"));
      EXPECT_EQ(SceneFault(scene), "") << "run " << i << ", " << scene.size() << " bytes";
      EXPECT_GT(arbolith_test::CountRecords(scene), 0u);
    });
  }
}

// The console is dropped here by design: a stop is not held by a reader
// that never comes, past the one-second grace, so only the file is checked.
// Every case at once: each waits out its grace.
TEST(Stops, AConsoleNobodyReadsDoesNotHoldAStop) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  // Per signal and path: a pipe never read, a terminal never read, and
  // eight terminals read for a while and then no longer.
  constexpr int kKinds = 10;
  const int n = kTerminalsTestable ? 3 * 2 * kKinds : 3 * 2;
  InParallel(n, [&](int job) {
    const int sig = signals[job % 3];
    const Path& path = kPaths[(job / 3) % 2];
    const int kind = kTerminalsTestable ? job / 6 : 0;
    SCOPED_TRACE("signal " + std::to_string(sig) + ", " + path.name);
    TempFolder folder;
    if (kind == 0) {
      SCOPED_TRACE("a pipe");
      Options unread;
      unread.out = arbolith_test::Stdout::kUnreadPipe;
      unread.one_processor = path.one_processor;
      Program p(folder.Path(), unread);
      p.Type(kEndless);
      // The echo fills the pipe within a few thousand segments; the plant
      // waits behind it.
      ASSERT_TRUE(GrowsPast(folder.File("Plant.inc"), 1));
      usleep(200000);
      p.SendSignal(sig);
      const Outcome o = p.Finish(10000);
      EXPECT_FALSE(o.timed_out);
      EXPECT_EQ(o.signal, sig);
      EXPECT_EQ(SceneFault(ReadFile(folder.File("Plant.inc"))), "");
    } else if (kind == 1) {
      SCOPED_TRACE("a terminal never read");
      Terminal t(folder.Path(), path.one_processor);
      t.Type(kEndless);
      // The plant must have begun: under a loaded machine the answers can
      // take longer than the wait below to be read.
      ASSERT_TRUE(GrowsPast(folder.File("Plant.inc"), 0));
      usleep(300000);  // the terminal's buffer fills
      kill(t.Pid(), sig);
      EXPECT_EQ(t.End(10000), sig);
      EXPECT_EQ(SceneFault(ReadFile(folder.File("Plant.inc"))), "");
    } else {
      // Its reader read the echo as it came, then stopped (a terminal
      // window suspended, say): the program is caught in the middle of a
      // write far more often than waiting for room before one, and a
      // terminal, unlike a pipe, may take only part of a write that it
      // said it had room for.
      SCOPED_TRACE("a terminal whose reader stops, case " + std::to_string(kind));
      Terminal t(folder.Path(), path.one_processor);
      t.Type(kEndless);
      t.Read(200 + 20 * (kind % 6));
      ASSERT_TRUE(GrowsPast(folder.File("Plant.inc"), 0));
      usleep(300000);  // no longer read: the terminal's buffer fills
      kill(t.Pid(), sig);
      EXPECT_EQ(t.End(5000, false), sig);
      EXPECT_EQ(SceneFault(ReadFile(folder.File("Plant.inc"))), "");
    }
  }, 16);
}

// A stop while the reader of "-o -" holds it full drops the rest, as for
// the console; standard error says it was the stop, not the system's
// "Interrupted system call", which reads like a fault.
TEST(Stops, AStopWhileTheReaderOfTheSceneOnStandardOutputStallsIsToldAsAStop) {
  for (const Path& path : kPaths) {
    for (const int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(path.name) + ", signal " + std::to_string(sig));
      TempFolder folder;
      Options options = arbolith_test::WithArguments({"-s", "dd", "-d", "24", "-o", "-"});
      options.out = arbolith_test::Stdout::kUnreadPipe;
      options.one_processor = path.one_processor;
      Program p(folder.Path(), options);
      p.EndInput();
      usleep(300000);  // the pipe is full within the first batch
      ASSERT_TRUE(p.Running());
      p.SendSignal(sig);
      const Outcome o = p.Finish(10000);
      EXPECT_FALSE(o.timed_out);
      EXPECT_EQ(o.signal, sig);
      EXPECT_EQ(o.errors,
                "arbolith: standard output: stopped while its reader held it full; the rest of the "
                "plant was dropped\n");
    }
  }
}

// With no descriptor to spare for its wake pipe (four open files: the
// three standard ones and the scene file), a stop that comes at any moment
// before the first prompt is answered still ends the program: nothing is
// typed, and the input stays open.
TEST(Stops, AStopWithoutAWakePipeIsHeardWhileWaitingForInput) {
  // Under an emulator the limit binds the emulator and its shell wrapper.
  if (!arbolith_test::LimitsBindTheProgramAlone()) GTEST_SKIP() << "the limit would bind more than the program";
  std::atomic<int> held{0};
  InParallel(400, [&](int i) {
    TempFolder folder;
    Options few;
    few.open_files_limit = 4;
    few.one_processor = i % 2 == 1;
    Program p(folder.Path(), few);
    // Half of them as the prompt appears, just before the wait for the
    // seed begins; the others spread over its first 8 ms.
    if (i % 4 < 2) {
      p.WaitFor(arbolith_test::kSeedPrompt, 2000);
    } else {
      usleep(static_cast<useconds_t>(200 * (i % 40)));
    }
    p.SendSignal(SIGINT);
    const Outcome o = p.Finish(3000);
    if (o.timed_out) ++held;
    EXPECT_FALSE(o.timed_out) << "run " << i;
    EXPECT_NE(o.status, 127) << "the program could not start";
  }, 16);
  EXPECT_EQ(held, 0);
  // The same stop at a moment sure to come before the wait: while the
  // prompt waits for room on a console kept full, which the stop drops.
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    TempFolder folder;
    const std::string fifo = folder.File("console");
    const arbolith_test::FullFifo full(fifo);
    ASSERT_TRUE(full.Ready());
    Options few;
    few.open_files_limit = 4;
    few.one_processor = path.one_processor;
    few.out = arbolith_test::Stdout::kFile;
    few.out_file = fifo;
    few.capture_errors = true;
    Program p(folder.Path(), few);
    usleep(200000);  // the prompt waits for room
    p.SendSignal(SIGINT);
    const Outcome o = p.Finish(3000);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.signal, SIGINT) << "status " << o.status << ": " << o.errors;
  }
}

TEST(Stops, ASecondSignalAfterTheGraceEndsAStuckCloseAtOnce) {
  // A FIFO whose reader never reads: once it is full, finishing the file
  // waits for ever. On one processor the wait is the main thread's own
  // write, which the pair's signals interrupt: it must go on waiting.
  std::thread ways[2];
  for (int way = 0; way < 2; ++way) {
    ways[way] = std::thread([way] {
      SCOPED_TRACE(kPaths[way].name);
      TempFolder folder;
      const std::string fifo = folder.File("Plant.inc");
      ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
      const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      Options quiet;
      quiet.out = arbolith_test::Stdout::kNull;
      quiet.capture_errors = true;
      quiet.one_processor = kPaths[way].one_processor;
      Program p(folder.Path(), quiet);
      p.Type(kEndless);
      // The pair must find the program growing, its handlers in place: on a
      // slow start (a loaded machine, the sanitizers) a fixed wait could
      // send it before, and end the program there.
      ASSERT_TRUE(p.WaitForErrors("segments:", 20000)) << p.Running();
      usleep(300000);
      // One event's pair: the program goes on trying to close the file.
      p.SendSignal(SIGTERM);
      usleep(400);
      p.SendSignal(SIGTERM);
      sleep(2);
      EXPECT_TRUE(p.Running());
      p.SendSignal(SIGTERM);  // deliberate, and well after the grace
      const Outcome o = p.Finish(2000);
      EXPECT_FALSE(o.timed_out);
      EXPECT_EQ(o.signal, SIGTERM);
      // Nothing but the announcement of the plant's size: no failed write.
      EXPECT_EQ(o.errors,
                "arbolith: this plant has 1,073,741,824 segments: about 103 GB in Plant.inc\n");
      close(reader);
    });
  }
  for (std::thread& t : ways) t.join();
}

}  // namespace
