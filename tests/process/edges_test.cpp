// The edges of the process: limits, FIFOs, non-blocking streams, stop
// signals and refused writes. Each case runs the built program the way the
// world around it misbehaves, and checks that nothing is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::kExit;
using arbolith_test::kPrompts;
using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::ReadFile;
using arbolith_test::RunWith;
using arbolith_test::TempFolder;


// What a run on an ordinary file gives: the reference for the others.
struct Reference {
  std::string console;
  std::string scene;
};
Reference Normal(const std::string& input) {
  TempFolder folder;
  const Outcome o = RunWith(folder.Path(), input);
  EXPECT_EQ(o.status, 0);
  return Reference{o.console, ReadFile(folder.File("Plant.inc"))};
}

const std::string kBush5 = "d[ld][rd]d\n5\nq\n";  // 1024 segments, about 90 KB
// 16,384 segments, about 1.5 MB: the first batch and then the writer
// thread's, several times round.
const std::string kBush7 = "d[ld][rd]d\n7\nq\n";

// Each edge must hold both ways the scene file is written: on a thread of
// its own (where the machine has two processors or more, as the tests'
// do), and in place, on one.
struct Way {
  const char* name;
  bool one_processor;
};
const Way kWays[] = {{"alongside", false}, {"in place, on one processor", true}};

// A golden row of 4,096 records (360,499 bytes): past the first batch, so
// that the writer thread and the record threads are at work when a write
// is refused, and small enough to run many times.
const char kShrinkingInput[] = "L9R9dddd\n6\nq\n";
std::string Golden(const char* ending) {
  return ReadFile(std::string(ARBOLITH_SOURCE_DIR) + "/tests/runs/shrinking_to_the_smallest_subnormal" +
                  ending);
}
// The header's bytes, up to and with the line end of " union {".
constexpr std::size_t kHeaderBytes = 104;

// What a refused write leaves of `file` when the sink took no more than its
// first `taken` bytes: cut back to the end of the last whole line in them
// and closed there with the brace, where the brace still fits under
// `taken`, or else one line earlier; where that would cut into the header,
// nothing can be closed and the bytes stay as they were taken.
std::string WholeWithin(const std::string& file, std::size_t taken) {
  if (taken >= file.size()) return file;
  std::size_t cut = taken == 0 ? std::string::npos : file.rfind('\n', taken - 1);
  cut = cut == std::string::npos ? 0 : cut + 1;
  if (cut + 1 > taken) cut = cut < 2 ? 0 : file.rfind('\n', cut - 2) + 1;
  if (cut < kHeaderBytes) return file.substr(0, taken);
  return file.substr(0, cut) + "}";
}

// The limits a refused write is tried at: in the header, at its end, and
// on either side of record ends in the first batch, at its end, in the
// last write, and at the very end of the file.
std::vector<std::size_t> LimitsAcrossRecordEnds(const std::string& file) {
  std::vector<std::size_t> limits = {1, 50, kHeaderBytes, kHeaderBytes + 1};
  for (const std::size_t near : {std::size_t{8192}, std::size_t{65536}, std::size_t{65536 + 700},
                                 std::size_t{300000}, file.size() - 200}) {
    const std::size_t end = file.find('\n', near) + 1;  // a record's end
    for (const std::size_t at : {end - 2, end - 1, end, end + 1, end + 2, end + 60}) {
      limits.push_back(at);
    }
  }
  for (const std::size_t at : {file.size() - 2, file.size() - 1, file.size()}) limits.push_back(at);
  return limits;
}

// Under a file-size limit the write past it is refused, not killed: the
// console completes, the reason is on standard error, the status is 1, and
// the file ends after a whole record with the union's brace, as after a
// stop, on every path of the writes.
TEST(Edges, AFileSizeLimitLeavesWholeRecordsAndTheBrace) {
  const std::string console = Golden(".console");
  const std::string scene = Golden(".inc");
  ASSERT_EQ(scene.size(), 360499u);
  ASSERT_EQ(scene.substr(kHeaderBytes - 10, 10), " union {\r\n");
  for (const Way& way : kWays) {
    for (const std::size_t limit : LimitsAcrossRecordEnds(scene)) {
      SCOPED_TRACE(std::string(way.name) + ", a limit of " + std::to_string(limit));
      TempFolder folder;
      Options limited;
      limited.file_size_limit = static_cast<long long>(limit);
      limited.capture_errors = true;
      limited.one_processor = way.one_processor;
      const Outcome o = RunWith(folder.Path(), kShrinkingInput, 20000, limited);
      const bool whole = limit >= scene.size();
      EXPECT_EQ(o.signal, 0);
      EXPECT_EQ(o.status, whole ? 0 : 1);
      EXPECT_TRUE(o.console == console);
      EXPECT_EQ(o.errors, whole ? "" : "arbolith: Plant.inc: File too large\n");
      const std::string file = ReadFile(folder.File("Plant.inc"));
      const std::string expected = WholeWithin(scene, limit);
      EXPECT_EQ(file.size(), expected.size());
      EXPECT_TRUE(file == expected) << "ends with: " << file.substr(file.size() - std::min<std::size_t>(file.size(), 40));
    }
  }
}

// A full disk, as a small file system of memory: the same whole records
// and brace, on both paths. The brace takes the room the cut record leaves.
TEST(Edges, AFullFileSystemLeavesWholeRecordsAndTheBrace) {
  const std::string console = Golden(".console");
  const std::string scene = Golden(".inc");
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempFolder folder;
    const std::string disk = folder.File("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string mount = "mount -t tmpfs -o size=200k tmpfs '" + disk + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no file system of memory can be mounted here";
    Options limited;
    limited.capture_errors = true;
    limited.one_processor = way.one_processor;
    const Outcome o = RunWith(disk, kShrinkingInput, 20000, limited);
    const std::string file = ReadFile(disk + "/Plant.inc");
    EXPECT_EQ(std::system(("umount '" + disk + "'").c_str()), 0);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.console == console);
    EXPECT_EQ(o.errors, "arbolith: Plant.inc: No space left on device\n");
    // The file system's 200 KiB held that much of the file before the refusal.
    const std::string expected = WholeWithin(scene, 200 * 1024);
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected) << "ends with: " << file.substr(file.size() - std::min<std::size_t>(file.size(), 40));
  }
}

TEST(Edges, NoAddressSpaceLimitEndsTheProgramWithASignal) {
  if (!arbolith_test::LimitsBindTheProgramAlone())
    GTEST_SKIP() << "the limit would bind more than the program";
  // A small plant, and one whose stacks for depth 30000 need over a
  // megabyte; from below what the loader needs to more than enough.
  // And one of many batches, whose writer thread and its buffers may be
  // refused, and then it is written in place.
  const std::string inputs[] = {"d[ld]d\n3\nq\n", "d\n30000\nq\n", kBush7};
  const Reference bush7 = Normal(kBush7);
  int grown = 0;
  int refused = 0;
  for (long long kib = 1024; kib <= 24 * 1024; kib += 256) {
    for (const std::string& input : inputs) {
      SCOPED_TRACE(std::to_string(kib) + " KiB, " + input);
      TempFolder folder;
      Options limited;
      limited.address_space_limit = kib * 1024;
      limited.capture_errors = true;
      const Outcome o = RunWith(folder.Path(), input, 20000, limited);
      ASSERT_EQ(o.signal, 0) << o.errors;
      ASSERT_FALSE(o.timed_out);
      if (o.status == 127) {
        // The program never started: the exec was refused, silently, or the
        // loader could not map the libraries and said so.
        EXPECT_TRUE(o.errors.empty() ||
                    o.errors.find("error while loading shared libraries") != std::string::npos)
            << o.errors;
        continue;
      }
      const bool sorry = o.console.find("Sorry! Not enough memory.") != std::string::npos;
      if (o.status == 1 && !sorry) {  // ran out before the dialogue: one line says so
        EXPECT_EQ(o.errors, "arbolith: not enough memory\n");
        continue;
      }
      // The dialogue's own refusal fails the run too, its console saying so.
      ASSERT_EQ(o.status, sorry ? 1 : 0) << o.errors;
      const std::string scene = ReadFile(folder.File("Plant.inc"));
      EXPECT_EQ(scene.substr(0, 6), "// cre");
      EXPECT_EQ(scene.back(), '}');
      if (sorry) {
        ++refused;  // the cursors, the branch stack, or both
        EXPECT_EQ(o.errors, "");
        const std::string once = "Sorry! Not enough memory.";
        EXPECT_TRUE(o.console == kPrompts + once + kExit ||
                    o.console == kPrompts + once + once + kExit)
            << o.console;
      } else {
        ++grown;
        if (input == kBush7) {
          EXPECT_TRUE(scene == bush7.scene);
        }
      }
    }
  }
  EXPECT_GT(grown, 0);    // the sweep reaches limits where the plant grows,
  EXPECT_GT(refused, 0);  // and limits where the deep plant's stacks are refused
}

// A FIFO in the file's place, with a reader that keeps (up to `take`
// bytes of) everything that arrives.
class FifoReader {
 public:
  FifoReader(const std::string& path, std::size_t take) : take_(take) {
    // Opened without waiting, so that the program finds a reader.
    early_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // not the program's
    path_ = path;
  }
  // Once the program has opened its end: read it to the end, or stop early.
  void Start() {
    thread_ = std::thread([this] {
      const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      close(early_);
      char buf[4096];
      for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        if (got.size() >= take_) break;
      }
      close(fd);
    });
  }
  void Join() { thread_.join(); }
  std::string got;

 private:
  std::string path_;
  std::size_t take_;
  int early_ = -1;
  std::thread thread_;
};

TEST(Edges, AFifoWithAReaderGetsTheBytesOfAFile) {
  const Reference normal = Normal(kBush7);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("Plant.inc").c_str(), 0644), 0);
    FifoReader reader(folder.File("Plant.inc"), std::string::npos);
    Options options;
    options.one_processor = way.one_processor;
    Program p(folder.Path(), options);
    ASSERT_TRUE(p.WaitFor(arbolith_test::kSeedPrompt, 10000));  // the file is open by now
    reader.Start();
    p.Type(kBush7);
    p.EndInput();
    const Outcome o = p.Finish(20000);
    reader.Join();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, normal.console);
    EXPECT_TRUE(reader.got == normal.scene);
  }
}

TEST(Edges, AFifoWhoseReaderLeavesEarlyFailsTheRun) {
  // Gone after a thousand bytes, in the first batch, or after a megabyte,
  // while later batches are written.
  for (const Way& way : kWays) {
    for (const std::size_t take : {1000u, 1000000u}) {
      SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(take));
      TempFolder folder;
      ASSERT_EQ(mkfifo(folder.File("Plant.inc").c_str(), 0644), 0);
      FifoReader reader(folder.File("Plant.inc"), take);
      Options errors;
      errors.capture_errors = true;
      errors.one_processor = way.one_processor;
      Program p(folder.Path(), errors);
      ASSERT_TRUE(p.WaitFor(arbolith_test::kSeedPrompt, 10000));
      reader.Start();
      p.Type(kBush7);
      p.EndInput();
      reader.Join();
      const Outcome o = p.Finish(20000);
      EXPECT_EQ(o.signal, 0);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.errors, "arbolith: Plant.inc: Broken pipe\n");
    }
  }
}

TEST(Edges, AFifoWithoutAReaderFailsTheOpenAtOnce) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("Plant.inc").c_str(), 0644), 0);
  Options errors;
  errors.capture_errors = true;
  const Outcome o = RunWith(folder.Path(), "d\n1\nq\n", 10000, errors);
  EXPECT_FALSE(o.timed_out);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "ERROR: could not open file." + kPrompts + "d" + kExit);
  EXPECT_EQ(o.errors, "arbolith: Plant.inc: No such device or address (a FIFO with no reader?)\n");
}

TEST(Edges, NonBlockingStandardInputIsWaitedOn) {
  const Reference normal = Normal("d[ld]d\n2\nq\n");
  TempFolder folder;
  Options nonblocking;
  nonblocking.nonblocking_input = true;
  Program p(folder.Path(), nonblocking);
  // Each answer only once its prompt is up: the program must wait for it.
  ASSERT_TRUE(p.WaitFor(arbolith_test::kSeedPrompt, 10000));
  usleep(100000);
  p.Type("d[ld]d\n");
  ASSERT_TRUE(p.WaitFor(arbolith_test::kDepthPrompt, 10000));
  usleep(100000);
  p.Type("2\n");
  ASSERT_TRUE(p.WaitFor(kExit, 10000));
  usleep(100000);
  p.Type("q\n");
  const Outcome o = p.Finish(10000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, normal.console);
  EXPECT_EQ(ReadFile(folder.File("Plant.inc")), normal.scene);
}

TEST(Edges, NonBlockingStandardOutputLosesNoEcho) {
  // An echo of some 300 KB: far more than a pipe holds at once.
  const std::string input = "d[ld][rd]d\n8\nq\n";
  const Reference normal = Normal(input);
  ASSERT_GT(normal.console.size(), 200000u);
  TempFolder folder;
  Options nonblocking;
  nonblocking.nonblocking_output = true;
  Program p(folder.Path(), nonblocking);
  p.Type(input);
  p.EndInput();
  usleep(300000);  // a slow reader: the pipe fills and writes would fail
  const Outcome o = p.Finish(20000);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, normal.console);
}

// A standard output that is the input's own pipe, open for reading only:
// no write can reach it, and the console must not reach the pipe's other
// end (the program's own input) by opening it anew. The run ends by itself
// with the whole plant, its echo lost.
TEST(Edges, AConsoleThatIsTheInputLosesItsTextAndTheRunEnds) {
  const Reference normal = Normal("d[ld][rd]d\n8\nq\n");
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempFolder folder;
    Options input;
    input.out = arbolith_test::Stdout::kInput;
    input.one_processor = way.one_processor;
    const Outcome o = RunWith(folder.Path(), "d[ld][rd]d\n8\nq\n", 10000, input);
    EXPECT_FALSE(o.timed_out);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(ReadFile(folder.File("Plant.inc")) == normal.scene);
  }
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

TEST(Edges, AStopSignalAtTheExitPromptCompletesTheFile) {
  const Reference normal = Normal("d[ld]d\n2\nq\n");
  for (const int sig : kStopSignals) {
    SCOPED_TRACE(sig);
    TempFolder folder;
    Program p(folder.Path());
    p.Type("d[ld]d\n2\n");
    ASSERT_TRUE(p.WaitFor(kExit, 10000));
    p.SendSignal(sig);
    const Outcome o = p.Finish(10000);
    EXPECT_EQ(o.signal, sig);
    EXPECT_EQ(o.console, normal.console);
    EXPECT_EQ(ReadFile(folder.File("Plant.inc")), normal.scene);
  }
}

TEST(Edges, AStopSignalWhileGrowingClosesTheUnionAtARecordBoundary) {
  for (const Way& way : kWays) {
    for (const int sig : kStopSignals) {
      SCOPED_TRACE(std::string(way.name) + ", signal " + std::to_string(sig));
      TempFolder folder;
      Options options;
      options.one_processor = way.one_processor;
      Program p(folder.Path(), options);
      p.Type("d[ld][rd]d\n15\n");  // a thousand million segments: it will not finish
      // Some records first: the stop must find the plant half grown.
      struct stat st {};
      for (int i = 0;
           i < 1000 && (stat(folder.File("Plant.inc").c_str(), &st) != 0 || st.st_size < 200000);
           ++i) {
        usleep(10000);
      }
      p.SendSignal(sig);
      const Outcome o = p.Finish(10000);
      EXPECT_EQ(o.signal, sig);
      EXPECT_FALSE(o.timed_out);
      const std::string scene = ReadFile(folder.File("Plant.inc"));
      // Every line between the header and the brace is one whole record.
      EXPECT_EQ(arbolith_test::SceneFault(scene), "");
      const std::size_t records = arbolith_test::CountRecords(scene);
      EXPECT_GT(records, 1000u);
      // And the console shows every command carried out, up to the last
      // segment drawn: none of it waits in a buffer when the program ends.
      EXPECT_EQ(arbolith_test::Parting(
                    o.console, kPrompts + arbolith_test::EchoUpTo("d[ld][rd]d", 15, records)),
                "");
    }
  }
}

TEST(Edges, ARefusedWriteOrOpenIsToldWithTheSystemsReason) {
  struct {
    const char* name;
    void (*place)(const std::string& path);
    std::string console;
    std::string errors;
  } const cases[] = {
      {"a full disk",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/full", path.c_str()), 0); },
       kPrompts + "d" + kExit, "arbolith: Plant.inc: No space left on device\n"},
      {"a directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
       "ERROR: could not open file." + kPrompts + "d" + kExit,
       "arbolith: Plant.inc: Is a directory\n"},
  };
  const Reference bush7 = Normal(kBush7);
  for (const Way& way : kWays) {
    for (const auto& c : cases) {
      // A plant of one segment, written at the close, and one of many
      // batches.
      for (const std::string& input : {std::string("d\n1\nq\n"), kBush7}) {
        SCOPED_TRACE(std::string(way.name) + ", " + c.name + ", " + input);
        TempFolder folder;
        c.place(folder.File("Plant.inc"));
        Options errors;
        errors.capture_errors = true;
        errors.one_processor = way.one_processor;
        const Outcome o = RunWith(folder.Path(), input, 10000, errors);
        EXPECT_EQ(o.signal, 0);
        EXPECT_EQ(o.status, 1);
        // Standard output stays as it was.
        const std::string opened = c.console.substr(0, c.console.find(kPrompts));
        EXPECT_EQ(o.console, input == kBush7 ? opened + bush7.console : c.console);
        EXPECT_EQ(o.errors, c.errors);
      }
    }
  }
}

TEST(Edges, AHugeRequestIsAnnouncedBeforeItGrows) {
  TempFolder folder;
  Options errors;
  errors.capture_errors = true;
  errors.out = arbolith_test::Stdout::kNull;
  Program p(folder.Path(), errors);
  p.Type("d[ld][rd]d\n15\n");
  struct stat st {};
  for (int i = 0;
       i < 1000 && (stat(folder.File("Plant.inc").c_str(), &st) != 0 || st.st_size < 10000); ++i) {
    usleep(10000);
  }
  p.SendSignal(SIGTERM);
  const Outcome o = p.Finish(10000);
  EXPECT_EQ(o.errors,
            "arbolith: this plant has 1,073,741,824 segments: about 103 GB in Plant.inc\n");
}

}  // namespace
