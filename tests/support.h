// What the tests, the fuzz targets and the whole-run benchmark share: the
// texts the program must print and write, in-memory ends for its streams, a
// temporary folder, and a spawner that runs the built program through pipes.
// Nothing here needs GoogleTest, so a fuzz target or a benchmark can use it.
#ifndef ARBOLITH_TESTS_SUPPORT_H
#define ARBOLITH_TESTS_SUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "driver/console/console.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "platform/bytes.h"
#include "platform/memory.h"
#include "tests/exact_decimal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#endif

namespace arbolith_test {

// A limit on the address space or the stack binds the emulator or the
// sanitizers' shadow memory as well as the program: true where it binds
// the program alone.
inline bool LimitsBindTheProgramAlone() {
#if defined(ARBOLITH_UNDER_EMULATOR) || defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

// ---------------------------------------------------------------------------
// The texts the program must produce.

const std::string kSeedPrompt = "Please enter string (up to 100 characters)\n";
const std::string kDepthPrompt = "enter depth(up to 10): ";
const std::string kPrompts = kSeedPrompt + kDepthPrompt;
const std::string kExit = "\nexit: ";
const std::string kHeader =
    "// created by Tollmer's POV Arbolith\r\n\r\n\r\n\r\n"
    "#declare Plant =           //The actual L-System\r\n"
    " union {\r\n";
const std::string kFooter = "}";

// The whole scene file around these records.
inline std::string SceneOf(const std::string& records) { return kHeader + records + kFooter; }

// One cylinder record, from the texts of its two ends ("x,y,z") and radius.
inline std::string Record(const std::string& start, const std::string& end,
                          const std::string& radius) {
  return "   cylinder { <" + start + ">,<" + end + ">, " + radius + "}\r\n";
}

// The same from values, each written by the slow exact reference rather than
// by the program's own conversion, so that the two can disagree.
inline std::string Record(const arbolith::Point& start, const arbolith::Point& end, float radius) {
  auto point = [](const arbolith::Point& p) {
    return ExactSixDecimals(p.x) + "," + ExactSixDecimals(p.y) + "," + ExactSixDecimals(p.z);
  };
  return Record(point(start), point(end), ExactSixDecimals(radius));
}

// The first segment of a plant that has not turned or scaled.
const std::string kTrunk =
    Record("0.000000,0.000000,0.000000", "0.000000,10.000000,0.000000", "2.000000");

// s n times (none for n <= 0). By doubling: the table's word of a million
// characters is built as every test program starts.
inline std::string Times(int n, const std::string& s) {
  if (n <= 0) return "";
  const std::size_t total = s.size() * static_cast<std::size_t>(n);
  std::string out;
  out.reserve(total);
  out = s;
  while (out.size() * 2 <= total) out.append(out.data(), out.size());
  out.append(out.data(), total - out.size());
  return out;
}

// Cylinder records in a scene file's text.
inline std::size_t CountRecords(const std::string& scene) {
  std::size_t n = 0;
  for (std::size_t at = scene.find("   cylinder { <"); at != std::string::npos;
       at = scene.find("   cylinder { <", at + 1)) {
    ++n;
  }
  return n;
}

// Built with threads beside the main one. Without them (WebAssembly's
// default) a thread is never to be had, and the program writes in place.
#if defined(ARBOLITH_HAS_THREADS)
constexpr bool kThreads = ARBOLITH_HAS_THREADS != 0;
#else
constexpr bool kThreads = true;  // the benchmarks and fuzz targets, which ask nothing of it
#endif

// Built with AddressSanitizer, whose shadow memory counts in every peak.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Built with ThreadSanitizer, whose step runs each kind of threaded run
// rather than every case of it: the differential tables there take a
// few of their cases, and the ordinary suite every one.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// The echo of seed grown to depth and stopped after its `segments`-th
// segment (never, with a count past the plant's): what the console must
// show of the plant once a stop is heard. Commands as the dialogue echoes
// them, written out here: a modifier letter and its argument, a "d" above
// the last level after the level it grows, anything else as it stands (an
// unknown one after "Error!!!\n").
inline std::string EchoUpTo(const std::string& seed, int depth, std::uint64_t segments) {
  struct Walk {
    const std::string& seed;
    int depth;
    std::uint64_t left;
    std::string echo;
    bool Level(int deep) {  // false once stopped
      for (std::size_t at = 0; at < seed.size(); ++at) {
        const char c = seed[at];
        if (c == 'd') {
          if (deep < depth && !Level(deep + 1)) return false;
          echo += 'd';
          if (deep >= depth && --left == 0) return false;
        } else if (c != '\0' && std::strchr("LRXY", c) != nullptr && at + 1 < seed.size()) {
          echo += c;
          echo += seed[++at];
        } else {
          if (c == '\0' || std::strchr("lrio[]", c) == nullptr) echo += "Error!!!\n";
          echo += c;
        }
      }
      return true;
    }
  } walk{seed, depth, segments, ""};
  walk.Level(1);
  return walk.echo;
}

// Empty when the two texts are the same; else where they part, without
// printing megabytes of either.
inline std::string Parting(const std::string& got, const std::string& want) {
  if (got == want) return "";
  const std::size_t n = std::min(got.size(), want.size());
  std::size_t at = 0;
  while (at < n && got[at] == want[at]) ++at;
  auto near = [&](const std::string& s) {
    return "\"" + s.substr(at < 20 ? 0 : at - 20, 40) + "\"";
  };
  return "they part at byte " + std::to_string(at) + " of " + std::to_string(got.size()) +
         " (wanted " + std::to_string(want.size()) + "): " + near(got) + " for " + near(want);
}

// Empty when scene is a whole file: the header, whole records one to a
// line, and the closing brace; else what is wrong with it.
inline std::string SceneFault(const std::string& scene) {
  if (scene.compare(0, kHeader.size(), kHeader) != 0) return "no header";
  if (scene.empty() || scene.back() != '}') return "no closing brace";
  const std::size_t end = scene.size() - 1;
  for (std::size_t at = kHeader.size(); at < end;) {
    const std::size_t eol = scene.find("\r\n", at);
    if (eol == std::string::npos || eol >= end) return "a record cut at byte " + std::to_string(at);
    // In place: a stopped run's file may hold millions of records.
    if (eol - at < 16 || scene.compare(at, 15, "   cylinder { <") != 0 || scene[eol - 1] != '}') {
      return "not a record: " + scene.substr(at, eol - at);
    }
    at = eol + 2;
  }
  return "";
}

// ---------------------------------------------------------------------------
// In-memory ends for the console and the scene file.

// Keeps every byte and the size of every write asked of it, and the thread
// that asked; refuses writes once `room` bytes have been taken (a full
// disk), keeping what fitted. With `short_writes` a putsome takes a random
// part of what it is given, often a byte or two, as a pipe or a signal
// may cut a write.
class StringSink final : public arbolith::ByteSink {
 public:
  explicit StringSink(std::size_t room = std::string::npos, bool short_writes = false)
      : room_(room), short_(short_writes) {}
  bool Put(const char* bytes, std::size_t n) override {
    const std::size_t fit = Take(n);
    text.append(bytes, fit);
    return Refusal(fit == n);
  }
  std::size_t PutSome(const char* bytes, std::size_t n) override {
    std::size_t fit = Take(n);
    if (short_ && fit > 0) {
      fit = rng_() % 3 == 0 ? std::min<std::size_t>(fit, 1 + rng_() % 2)
                            : 1 + rng_() % std::min<std::size_t>(fit, 8192);
    }
    text.append(bytes, fit);
    return Refusal(fit > 0) ? fit : 0;
  }
  std::string text;
  std::vector<std::size_t> puts;         // bytes asked, write by write
  std::vector<std::thread::id> threads;  // who asked, write by write
  std::size_t refused = 0;               // writes refused
  std::size_t after_refusal = 0;         // writes asked after the first refusal

 private:
  std::size_t Take(std::size_t n) {
    puts.push_back(n);
    threads.push_back(std::this_thread::get_id());
    if (refused > 0) ++after_refusal;
    return std::min(n, room_ - std::min(room_, text.size()));
  }
  bool Refusal(bool kept) {
    if (!kept) ++refused;
    return kept;
  }
  std::size_t room_;
  bool short_;
  std::mt19937 rng_{20261223};
};

// A regular file in memory: it keeps every byte and takes a rewrite of
// bytes it holds, as a .glb's head is written again at its end.
class MemoryFile final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    text.append(bytes, n);
    return true;
  }
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override {
    if (offset + n > text.size()) return false;
    text.replace(static_cast<std::size_t>(offset), n, bytes, n);
    return true;
  }
  bool Seekable() const override { return true; }
  std::string text;
};

// ---------------------------------------------------------------------------
// What the text stream must send.

// Both ways of writing the batches, for the tests that must hold for each.
const arbolith::TextStream::Writes kBothWays[] = {arbolith::TextStream::Writes::kInPlace,
                                                  arbolith::TextStream::Writes::kAlongside};
inline const char* NameOf(arbolith::TextStream::Writes writes) {
  return writes == arbolith::TextStream::Writes::kInPlace ? "in place" : "alongside";
}

// The text a file's bytes stand for: its CRs dropped.
inline std::string Plain(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c != '\r') text += c;
  }
  return text;
}

// The blocks a stream must send for a text: 512 characters each, a CR
// added before every line feed and kept with it, and the rest at the close.
inline std::vector<std::string> BlocksOf(const std::string& text) {
  std::vector<std::string> blocks(1);
  std::size_t characters = 0;
  for (const char c : text) {
    if (c == '\n') blocks.back() += '\r';
    blocks.back() += c;
    if (++characters % 512 == 0) blocks.emplace_back();
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// The sink holds the blocks, in order, and every write it was asked for
// ended where a block ends: no block was cut, and none went out twice.
// Empty when so, else what differs.
inline std::string WholeBlocks(const StringSink& disk, const std::vector<std::string>& blocks) {
  std::string all;
  std::vector<std::size_t> ends;
  for (const std::string& block : blocks) {
    all += block;
    ends.push_back(all.size());
  }
  if (disk.text != all) {
    return "other bytes: " + std::to_string(disk.text.size()) + " for " +
           std::to_string(all.size());
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < disk.puts.size(); ++i) {
    at += disk.puts[i];
    if (!std::binary_search(ends.begin(), ends.end(), at)) {
      return "write " + std::to_string(i) + " ends inside a block, at " + std::to_string(at);
    }
  }
  return "";
}

// Hands out its text in pieces of at most `chunk` bytes, like a pipe.
class StringSource final : public arbolith::ByteSource {
 public:
  explicit StringSource(std::string text, std::size_t chunk = 4096)
      : text_(std::move(text)), chunk_(chunk) {}
  std::size_t Get(char* bytes, std::size_t n) override {
    const std::size_t k = std::min({n, chunk_, text_.size() - pos_});
    std::memcpy(bytes, text_.data() + pos_, k);
    pos_ += k;
    ++calls;
    return k;
  }
  int calls = 0;

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Refuses the allocations whose turn numbers (from 0) are listed; a
// reallocation takes a turn of its own, as a growth once took a new block.
class FailingMemory final : public arbolith::Memory {
 public:
  explicit FailingMemory(std::vector<int> refused) : refused_(std::move(refused)) {}
  void* Allocate(std::size_t bytes) override {
    return Grants() ? Memory::Allocate(bytes) : nullptr;
  }
  void* Reallocate(void* block, std::size_t bytes) override {
    return Grants() ? Memory::Reallocate(block, bytes) : nullptr;
  }

 private:
  bool Grants() {
    const int turn = turn_++;
    return std::find(refused_.begin(), refused_.end(), turn) == refused_.end();
  }
  std::vector<int> refused_;
  int turn_ = 0;
};

// The 64-bit FNV-1a digest of bytes: a file's fingerprint in a table.
inline std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  return h;
}

// Grants the first `granted` allocations and refuses the rest: a branch
// stack that cannot grow past its first room, say.
class GrantFirst final : public arbolith::Memory {
 public:
  explicit GrantFirst(int granted) : left_(granted) {}
  void* Allocate(std::size_t bytes) override {
    return left_-- > 0 ? Memory::Allocate(bytes) : nullptr;
  }
  void* Reallocate(void* block, std::size_t bytes) override {
    return left_-- > 0 ? Memory::Reallocate(block, bytes) : nullptr;
  }

 private:
  int left_;
};

// A seed of up to 40 commands of every kind, with fewest to most "d"s
// among them: few enough, with the depth drawn for it, that the plant
// stays small.
inline std::string RandomSeed(std::mt19937& rng, int fewest, int most) {
  static const char kCommands[] = "lriollrrio[[]]]LRXY9850:;~Q\x01\xc8 ";
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> pick(0, sizeof kCommands - 2);
  std::uniform_int_distribution<int> draws(fewest, most);
  std::string seed;
  for (int n = length(rng); n > 0; --n) seed += kCommands[pick(rng)];
  for (int n = draws(rng); n > 0; --n) {
    std::uniform_int_distribution<std::size_t> at(0, seed.size());
    seed.insert(at(rng), 1, 'd');
  }
  return seed;
}

// Keeps every segment a turtle draws.
struct Segment {
  arbolith::Point start;
  arbolith::Point end;
  float radius;
};
class SegmentList final : public arbolith::SegmentSink {
 public:
  void PutSegment(const arbolith::Point& start, const arbolith::Point& end, float radius) override {
    all.push_back(Segment{start, end, radius});
  }
  std::vector<Segment> all;
};

// A console over a string, and a scene file over memory.
struct InMemoryRun {
  explicit InMemoryRun(std::string input = "") : source(std::move(input)) {}
  StringSource source;
  StringSink screen;
  arbolith::Console console{&source, &screen};
  StringSink disk;
  arbolith::TextStream stream{&disk};
  arbolith::SceneWriter scene{stream};
  std::string Shown() {
    console.Flush();
    return screen.text;
  }
};

// ---------------------------------------------------------------------------
// Files and folders.

// The whole file; empty when it cannot be read. A plain file is read at
// once into a string of its size, not through a stream that grows and is
// then copied: the stop and limit tests read files of hundreds of
// megabytes, and thousands of a few.
inline std::string ReadFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::is_regular_file(path, error)
                                  ? std::filesystem::file_size(path, error)
                                  : 0;
  std::ifstream in(path, std::ios::binary);
  if (error || size == 0) {
    // Anything else (a FIFO, a file of /proc, a directory, which reads as
    // nothing) to its end.
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(size));
  // A file cut meanwhile keeps what was there.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A fresh empty folder under the system's temporary folder, removed with
// everything in it when done. Links inside are removed, never followed.
class TempFolder {
 public:
  TempFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::random_device entropy;
    std::mt19937_64 names((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    // create_directory reports false for a name already taken, so two
    // folders made at once, even by two processes, never share a name.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate = base / ("arbolith-" + std::to_string(names() % 1000000007u));
      if (fs::create_directory(candidate, error)) path_ = candidate.string();
    }
    if (path_.empty()) std::abort();
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#ifndef _WIN32
// ---------------------------------------------------------------------------
// The built program as a separate process, driven the way a user's terminal
// or script would drive it. POSIX only: it forks.

#ifdef ARBOLITH_EXE
constexpr const char* kProgram = ARBOLITH_EXE;
#else
constexpr const char* kProgram = nullptr;  // a target that spawns must define ARBOLITH_EXE
#endif

// The caps on every spawned run. The largest file a test expects is the
// bush at depth 10, 80 MB; the slowest run, that bush under an emulator,
// ends far inside the caps.
constexpr long long kFileCap = 1LL << 30;  // bytes
constexpr long long kCpuCap = 180;         // seconds of processor time
constexpr int kWallCapMs = 240000;         // milliseconds of waiting

// The user and group a run with a process limit takes when the tests run
// as root (Options::process_limit): an id no account has, one for each test
// process. The limit counts every process of the user, and nobody's are
// shared with the system's daemons and with any test that drops root to
// it (a render as nobody): one of theirs alive at the wrong moment refused
// the exec of a run limited to one process.
inline unsigned LimitedUser() {
  static const unsigned id = 1500000000u + static_cast<unsigned>(getpid()) % 100000000u;
  return id;
}

// Where the program's standard output goes.
enum class Stdout {
  kPipe,              // read into Outcome::console
  kClosedPipe,        // a pipe whose reader has gone: a write raises SIGPIPE or fails with EPIPE
  kClosedDescriptor,  // descriptor 1 is not open at all
  kNull,              // /dev/null: nothing kept and nothing to read
  kUnreadPipe,        // a pipe held open and never read: once full, a write waits for ever
  kFile,              // the file Options::out_file, opened for appending
  kInput,             // a copy of standard input, as a shell's 1<&0: open for reading only
};

struct Options {
  Stdout out = Stdout::kPipe;
  // Standard error on a pipe of its own, read into Outcome::errors; when
  // false the program shares the caller's standard error.
  bool capture_errors = false;
  // O_NONBLOCK on the pipe ends the program gets, so that its reads and
  // writes may fail with EAGAIN; the caller's ends stay as they are.
  bool nonblocking_input = false;
  bool nonblocking_output = false;  // standard output, with kPipe or kClosedPipe
  // Limits set in the program before it starts (soft and hard alike); -1
  // leaves the caller's. The file size and the processor time are capped
  // unless a caller lifts the cap on purpose (the benchmark's large plants),
  // so that a fault which grows a plant without end ends its test with
  // SIGXFSZ or SIGXCPU, not with a full disk or a run that never ends.
  long long file_size_limit = kFileCap;  // RLIMIT_FSIZE, bytes
  long long address_space_limit = -1;    // RLIMIT_AS, bytes
  long long stack_limit = -1;            // RLIMIT_STACK, bytes
  long long open_files_limit = -1;       // RLIMIT_NOFILE, descriptors
  // RLIMIT_NPROC, processes and threads of the user. Root passes it, so a
  // run started as root takes the user and group LimitedUser() first: its
  // folder must be open to them, and its program one they may reach
  // (ProgramForLimitedRuns).
  long long process_limit = -1;
  long long cpu_limit = kCpuCap;  // RLIMIT_CPU, seconds: soft; the hard one 10 s later
  // No wait on the program (typing, reading, its end) lasts longer, whatever
  // the caller asks; -1 lets a caller wait for ever.
  int wall_limit_ms = kWallCapMs;
  std::string out_file;                // with Stdout::kFile: created when missing, never emptied
  // Standard error to this file, opened for appending as out_file is, when
  // not empty and not captured.
  std::string err_file;
  // Standard input from this file (or folder), opened for reading, when
  // not empty: what Type() writes then reaches nobody.
  std::string in_file;
  // Runs the program on one processor of those the caller may use, where
  // it writes the scene file in place; otherwise on all of them, where it
  // writes it on a thread of its own when there are two or more.
  bool one_processor = false;
  const char* program = kProgram;
  std::vector<std::string> arguments;  // after its name, which is always "arbolith"
  // "NAME=VALUE" entries of the program's environment, each in place of
  // the caller's NAME; the rest of the caller's environment as it is.
  std::vector<std::string> environment;
};

struct Outcome {
  std::string console;     // all it wrote to standard output
  std::string errors;      // all it wrote to standard error, when captured
  int status = -1;         // the exit code, or 128 + the signal that ended it
  int signal = 0;          // the signal that ended it; 0 when it exited
  long peak_kib = 0;       // peak resident memory (ru_maxrss: KiB on Linux)
  bool timed_out = false;  // killed after the deadline
};

// The caller's environment with each "NAME=VALUE" of given in place of
// its NAME, then null, onto words; the entries point into environ and
// given. Not inlined: its loops beside the vfork would leave the compiler
// unsure which of the constructor's registers the child may change.
__attribute__((noinline)) inline void AppendEnvironment(const std::vector<std::string>& given,
                                                        std::vector<char*>& words) {
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& g : given) {
      const std::size_t name = g.find('=') + 1;
      replaced = replaced || std::strncmp(*e, g.c_str(), name) == 0;
    }
    if (!replaced) words.push_back(*e);
  }
  for (const std::string& g : given) words.push_back(const_cast<char*>(g.c_str()));
  words.push_back(nullptr);
}

class Program {
 public:
  // Starts the program in `folder`. The caller's own SIGPIPE is ignored from
  // then on, so that typing to a program that has ended is an error, not
  // the end of the test.
  explicit Program(const std::string& folder, const Options& options = Options()) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (!Pipe(in)) std::abort();
    const bool out_pipe = options.out == Stdout::kPipe || options.out == Stdout::kClosedPipe ||
                          options.out == Stdout::kUnreadPipe;
    if (out_pipe && !Pipe(out)) std::abort();
    // The reader is gone before the program starts: closed after the fork,
    // a first write could still land in the pipe before the close.
    if (options.out == Stdout::kClosedPipe) Close(out[0]);
    if (options.capture_errors && !Pipe(err)) std::abort();
    if (options.nonblocking_input) SetNonblocking(in[0]);
    if (options.nonblocking_output && out_pipe) SetNonblocking(out[1]);
    // The file standard output goes to, when not a pipe.
    const int null =
        options.out == Stdout::kNull   ? open("/dev/null", O_WRONLY | O_CLOEXEC)
        : options.out == Stdout::kFile ? open(options.out_file.c_str(),
                                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                                       : -1;
    if ((options.out == Stdout::kNull || options.out == Stdout::kFile) && null < 0) std::abort();
    const int err_file = !options.capture_errors && !options.err_file.empty()
                             ? open(options.err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                             : -1;
    if (!options.capture_errors && !options.err_file.empty() && err_file < 0) std::abort();
    const int in_file =
        options.in_file.empty() ? -1 : open(options.in_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (!options.in_file.empty() && in_file < 0) std::abort();
    // Formed before the fork: the child may not allocate.
    std::vector<char*> argv{const_cast<char*>("arbolith")};
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Its environment after the arguments' null, in the same vector.
    AppendEnvironment(options.environment, argv);

    cpu_set_t one;
    CPU_ZERO(&one);
    if (options.one_processor) {
      cpu_set_t all;
      CPU_ZERO(&all);
      if (sched_getaffinity(0, sizeof all, &all) != 0) std::abort();
      int first = 0;
      while (!CPU_ISSET(first, &all)) ++first;
      CPU_SET(first, &one);
    }

    wall_limit_ms_ = options.wall_limit_ms;
    // vfork, not fork: the child borrows our memory until its exec instead
    // of copying our page tables, which for a test holding the megabytes of
    // a stopped run's file, on many threads at once, cost more than the
    // run itself.
#ifdef __linux__
    const pid_t parent = getpid();
#endif
    // Known before the fork: the child may not allocate or initialise.
    const unsigned limited_user = LimitedUser();
    (void)limited_user;
    pid_ = vfork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      // Only system calls until the exec: the child shares our memory, so
      // it changes nothing of ours and returns from nothing.
      // A group of its own, which Finish kills whole.
      if (setpgid(0, 0) != 0) _exit(126);
      if (chdir(folder.c_str()) != 0) _exit(126);
      if (!Limit(RLIMIT_FSIZE, options.file_size_limit) ||
          !Limit(RLIMIT_AS, options.address_space_limit) ||
          !Limit(RLIMIT_STACK, options.stack_limit) ||
          !Limit(RLIMIT_NOFILE, options.open_files_limit) ||
          !Limit(RLIMIT_CPU, options.cpu_limit, options.cpu_limit + 10) ||
          !Limit(RLIMIT_NPROC, options.process_limit)) {
        _exit(126);
      }
      // The raw calls, not setuid(): in a vfork child the library's would
      // change the credentials of every thread of the parent it borrows.
      // A system without them (WebAssembly's) cannot run a limited child.
#if defined(SYS_setresgid) && defined(SYS_setresuid) && defined(SYS_setgroups)
      // Without root's supplementary groups too: the run is the user's alone.
      if (options.process_limit >= 0 && getuid() == 0 &&
          (syscall(SYS_setgroups, 0, nullptr) != 0 ||
           syscall(SYS_setresgid, limited_user, limited_user, limited_user) != 0 ||
           syscall(SYS_setresuid, limited_user, limited_user, limited_user) != 0)) {
        _exit(126);
      }
#else
      if (options.process_limit >= 0 && getuid() == 0) _exit(126);
#endif
      if (options.one_processor && sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
#ifdef __linux__
      // Killed when the test dies first, so that no run outlives the suite.
      // Set once the credentials are the run's: a change of them clears it.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
#endif
      dup2(in_file >= 0 ? in_file : in[0], 0);  // dup2 clears close-on-exec on the copy
      if (options.out == Stdout::kClosedDescriptor) {
        close(1);
      } else if (options.out == Stdout::kInput) {
        dup2(in_file >= 0 ? in_file : in[0], 1);
      } else {
        dup2(out_pipe ? out[1] : null, 1);
      }
      if (options.capture_errors) dup2(err[1], 2);
      if (err_file >= 0) dup2(err_file, 2);
      // Nothing else: a descriptor the harness left open (ctest's own)
      // would count against a limit on open files, and the loader would
      // then find none free for the program's libraries.
      CloseAllFrom(3);
      // The program starts with the dispositions a user's shell gives it,
      // whatever the harness running the tests ignores or blocks.
      for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGXCPU}) {
        ::signal(sig, SIG_DFL);
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      char** environment = argv.data();
      while (*environment != nullptr) ++environment;
      execve(options.program, argv.data(), environment + 1);
      _exit(127);
    }
    close(in[0]);
    to_ = in[1];
    // Our end never blocks, so that typing can go on reading what the
    // program prints meanwhile.
    SetNonblocking(to_);
    if (out_pipe) {
      close(out[1]);
      from_ = out[0];  // -1 for a closed pipe
      if (options.out == Stdout::kUnreadPipe) {
        held_ = from_;
        from_ = -1;
      }
    }
    if (options.capture_errors) {
      close(err[1]);
      errfrom_ = err[0];
    }
    if (null >= 0) close(null);
    if (in_file >= 0) close(in_file);
    if (err_file >= 0) close(err_file);
  }
  ~Program() {
    if (pid_ > 0) Finish(1000);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Writes all of `text` to its standard input, reading its outputs
  // meanwhile so that neither side can block the other. False when the
  // program stopped reading (it ended), or after `ms`.
  bool Type(const std::string& text, int ms = 60000) {
    const Clock::time_point deadline = Deadline(Capped(ms));
    std::size_t done = 0;
    while (to_ >= 0 && done < text.size()) {
      const ssize_t n = write(to_, text.data() + done, text.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // EPIPE: it ended
      const int left = Left(deadline);
      if (left == 0) return false;
      Pump(left, /*want_input=*/true);
    }
    return done == text.size();
  }
  // Closes its standard input: the end of input.
  void EndInput() { Close(to_); }

  // Sends a signal to the running program; false once it has been reaped.
  bool SendSignal(int number) { return pid_ > 0 && kill(pid_, number) == 0; }
  pid_t Pid() const { return pid_; }  // the program's process, -1 once reaped
  // True while the program has not ended (it is not reaped by this).
  bool Running() const {
    siginfo_t info{};
    return pid_ > 0 &&
           waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Reads the console until it ends with `text`; false after `ms`, or when
  // the console has closed without it.
  bool WaitFor(const std::string& text, int ms) {
    const Clock::time_point deadline = Deadline(Capped(ms));
    while (!EndsWith(console_, text)) {
      if (from_ < 0) return false;
      const int left = Left(deadline);
      if (left == 0 || !Pump(left, false)) return false;
    }
    return true;
  }
  // Reads standard error (with capture_errors) until it holds `text`;
  // false after `ms`, or when it has closed without it.
  bool WaitForErrors(const std::string& text, int ms) {
    const Clock::time_point deadline = Deadline(Capped(ms));
    while (errors_.find(text) == std::string::npos) {
      if (errfrom_ < 0) return false;
      const int left = Left(deadline);
      if (left == 0 || !Pump(left, false)) return false;
    }
    return true;
  }
  // Waits for the program to end on its own, reading all it prints; kills
  // it after `ms`, or waits for ever when `ms` is negative.
  Outcome Finish(int ms) {
    Outcome o;
    ms = Capped(ms);
    const Clock::time_point deadline = Deadline(ms);
    while (from_ >= 0 || errfrom_ >= 0) {
      const int left = Left(deadline);
      if (left == 0 || !Pump(left, false)) break;
    }
    // Ended or killed, it stays unreaped until the group it leads is killed:
    // whatever it started (GNU timeout's program, a child a fault left
    // waiting) goes with it, and its number cannot meanwhile be another's.
    for (;;) {
      const bool block = ms < 0 || o.timed_out;
      siginfo_t info{};
      const int got = waitid(P_PID, static_cast<id_t>(pid_), &info,
                             WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 || info.si_pid == pid_) break;
      if (Clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        o.timed_out = true;
      } else {
        usleep(1000);
      }
    }
    kill(-pid_, SIGKILL);
    int wstatus = 0;
    rusage usage{};
    while (wait4(pid_, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    EndInput();
    Close(from_);
    Close(errfrom_);
    Close(held_);
    o.console = console_;
    o.errors = errors_;
    if (WIFSIGNALED(wstatus)) {
      o.signal = WTERMSIG(wstatus);
      o.status = 128 + o.signal;
    } else {
      o.status = WEXITSTATUS(wstatus);
    }
    o.peak_kib = usage.ru_maxrss;
    return o;
  }

 private:
  using Clock = std::chrono::steady_clock;

  static bool Pipe(int ends[2]) {
    // Another program started while this one runs must not hold our ends
    // open: its stdin would then never see the end of input. Close-on-exec
    // from the start, for programs started at once from several threads.
#ifdef __linux__
    return pipe2(ends, O_CLOEXEC) == 0;
#else
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
#endif
  }
  // Closes every descriptor from first up; in the child, before its exec.
  __attribute__((noinline)) static void CloseAllFrom(int first) {
    for (int fd = first; fd < 1024; ++fd) close(fd);
  }
  static void SetNonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
  static bool Limit(int resource, long long soft, long long hard = -1) {
    if (soft < 0) return true;
    if (hard < 0) hard = soft;
    const rlimit limit{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    // A limit that does not fit the system's type would wrap (4 GiB to 0
    // where it has 32 bits): refused rather than set to something else.
    if (static_cast<long long>(limit.rlim_cur) != soft ||
        static_cast<long long>(limit.rlim_max) != hard) {
      return false;
    }
    return setrlimit(resource, &limit) == 0;
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
  // ms, or the wall cap where that is sooner; -1 (for ever) only without one.
  int Capped(int ms) const {
    if (wall_limit_ms_ < 0) return ms;
    return ms < 0 || ms > wall_limit_ms_ ? wall_limit_ms_ : ms;
  }
  static Clock::time_point Deadline(int ms) {
    return ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
  }
  // Milliseconds to the deadline for poll: -1 for none, 0 once passed.
  static int Left(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
  }

  // Waits up to `ms` for output (or, with want_input, for room in the input
  // pipe) and reads what has come. False on timeout or when nothing is left
  // to wait for.
  bool Pump(int ms, bool want_input) {
    pollfd p[3];
    nfds_t n = 0;
    if (from_ >= 0) p[n++] = pollfd{from_, POLLIN, 0};
    if (errfrom_ >= 0) p[n++] = pollfd{errfrom_, POLLIN, 0};
    if (want_input && to_ >= 0) p[n++] = pollfd{to_, POLLOUT, 0};
    if (n == 0) return false;
    int ready;
    while ((ready = poll(p, n, ms)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return false;
    for (nfds_t i = 0; i < n; ++i) {
      if (p[i].revents == 0 || p[i].fd == to_) continue;
      const bool is_out = p[i].fd == from_;
      char buf[65536];
      const ssize_t got = read(p[i].fd, buf, sizeof buf);
      if (got > 0) {
        (is_out ? console_ : errors_).append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        Close(is_out ? from_ : errfrom_);
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int wall_limit_ms_ = kWallCapMs;  // Options::wall_limit_ms
  int to_ = -1;       // its standard input
  int from_ = -1;     // its standard output
  int errfrom_ = -1;  // its standard error
  int held_ = -1;     // its standard output, with Stdout::kUnreadPipe: never read
  std::string console_;
  std::string errors_;
};

// Runs the program with all the input at once, then the end of input.
inline Outcome RunWith(const std::string& folder, const std::string& input, int ms = 20000,
                       const Options& options = Options()) {
  Program p(folder, options);
  p.Type(input, ms);
  p.EndInput();
  return p.Finish(ms);
}

// The program as a run with a process limit can start it: as root that run
// is the user LimitedUser()'s, who may not reach the built program (a
// checkout in a home, or in a folder only its owner may enter), so it is a
// copy in `folder`, which is opened to every user. Empty when the user
// cannot run even the copy, with the reason in *why.
inline std::string ProgramForLimitedRuns(const TempFolder& folder, std::string* why) {
  if (getuid() != 0) return kProgram;
  namespace fs = std::filesystem;
  const std::string copy = folder.File("arbolith");
  std::error_code error;
#ifdef ARBOLITH_EMULATOR
  // The built program is a script that hands the target's binary to its
  // emulator by the binary's own path, which the user may not reach
  // either: the binary is copied as well, and the copy's script names it.
  const std::string binary = folder.File("arbolith.target");
  const char* const source = ARBOLITH_TARGET_EXE;
  fs::copy_file(source, binary, fs::copy_options::overwrite_existing, error);
  if (!error) {
    std::ofstream script(copy, std::ios::binary | std::ios::trunc);
    script << "#!/bin/sh\nexec " ARBOLITH_EMULATOR " '" << binary << "' \"$@\"\n";
    if (!script.flush()) error = std::make_error_code(std::errc::io_error);
  }
  if (!error && chmod(binary.c_str(), 0755) != 0) error = std::error_code(errno, std::generic_category());
#else
  const char* const source = kProgram;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing, error);
#endif
  if (error || chmod(copy.c_str(), 0755) != 0 || chmod(folder.Path().c_str(), 0777) != 0) {
    *why = "cannot copy " + std::string(source) + " to " + copy + ": " + error.message();
    return "";
  }
  // The first folder above that the user may not enter names the fault.
  for (fs::path up = fs::path(folder.Path()).parent_path();; up = up.parent_path()) {
    struct stat st {};
    const mode_t enter = stat(up.c_str(), &st) != 0       ? 0  // the run will say
                         : st.st_uid == LimitedUser() ? S_IXUSR
                         : st.st_gid == LimitedUser() ? S_IXGRP
                                                     : S_IXOTH;
    if (enter != 0 && (st.st_mode & enter) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      *why = "user " + std::to_string(LimitedUser()) + " may not enter " + up.string() + " (mode " +
             mode + ") to run " + copy +
             ": point TMPDIR at a folder that every user may enter, such as /tmp";
      return "";
    }
    if (up.empty() || up == up.root_path()) break;
  }
  Options probe;
  probe.process_limit = 1 << 16;
  probe.capture_errors = true;
  probe.arguments = {"--version"};
  probe.program = copy.c_str();
  const Outcome o = RunWith(folder.Path(), "", 20000, probe);
  if (o.status != 0 || o.console.compare(0, 9, "arbolith ") != 0) {
    *why = "user " + std::to_string(LimitedUser()) + " cannot run " + copy + ": status " +
           std::to_string(o.status) + (o.status == 127 ? " (the exec failed)" : "") + ", " +
           (o.errors.empty() ? "nothing said" : "said: " + o.errors);
    return "";
  }
  return copy;
}

// The line a refused command line ends on, on standard error.
inline constexpr char kUsageLine[] =
    "Usage: arbolith [-s SEED -d DEPTH [-q] | -l FILE [-d N] [--random-seed N] [-q]]\n"
    "                [-o FILE]... [--sides N] [--scale S] | --help | --version\n";

// A run given these arguments, its standard error kept apart to be checked.
inline Options WithArguments(std::vector<std::string> arguments) {
  Options options;
  options.capture_errors = true;
  options.arguments = std::move(arguments);
  return options;
}

// A FIFO at path kept full by a writer of ours and never read: a program
// writing to it waits for room. Both ends are closed when it goes, so it
// is made before the program it holds up.
class FullFifo {
 public:
  explicit FullFifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) != 0) return;
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    filler_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'x');
    while (filler_ >= 0 && write(filler_, block.data(), block.size()) > 0) {
    }
  }
  ~FullFifo() {
    if (filler_ >= 0) close(filler_);
    if (reader_ >= 0) close(reader_);
  }
  FullFifo(const FullFifo&) = delete;
  FullFifo& operator=(const FullFifo&) = delete;
  bool Ready() const { return reader_ >= 0 && filler_ >= 0; }

 private:
  int reader_ = -1;
  int filler_ = -1;
};
#endif  // _WIN32

}  // namespace arbolith_test

#endif
