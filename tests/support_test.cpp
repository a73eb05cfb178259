// The spawner's options, with a shell script as the program: a spawner that silently dropped an
// option would let a test of the program pass without ever meeting the condition it names.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support.h"

namespace {

// Every test in this program is capped as a spawned run is, since the runs
// in process write real files as well.
[[maybe_unused]] const bool kCapped = [] {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
      (limit.rlim_cur == RLIM_INFINITY ||
       limit.rlim_cur > static_cast<rlim_t>(arbolith_test::kFileCap))) {
    limit.rlim_cur = static_cast<rlim_t>(arbolith_test::kFileCap);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

using arbolith_test::Options;
using arbolith_test::Outcome;
using arbolith_test::Program;
using arbolith_test::RunWith;
using arbolith_test::Stdout;
using arbolith_test::TempFolder;

Options Shell(const std::string& script) {
  Options o;
  o.program = "/bin/sh";
  o.arguments = {"-c", script};
  return o;
}

TEST(Spawner, ExitCodesAndSignalsAreTold) {
  TempFolder folder;
  const Outcome exited = RunWith(folder.Path(), "", 10000, Shell("exit 3"));
  EXPECT_EQ(exited.status, 3);
  EXPECT_EQ(exited.signal, 0);
  const Outcome killed = RunWith(folder.Path(), "", 10000, Shell("kill -HUP $$"));
  EXPECT_EQ(killed.signal, SIGHUP);
  EXPECT_EQ(killed.status, 128 + SIGHUP);
  EXPECT_FALSE(killed.timed_out);
}

TEST(Spawner, StandardErrorIsKeptApart) {
  TempFolder folder;
  Options o = Shell("echo out; echo err >&2; pwd >&2");
  o.capture_errors = true;
  const Outcome r = RunWith(folder.Path(), "", 10000, o);
  EXPECT_EQ(r.console, "out\n");
  EXPECT_EQ(r.errors, "err\n" + folder.Path() + "\n");  // and it ran in the folder
}

TEST(Spawner, TypingAndReadingDoNotBlockEachOther) {
  // cat echoes while it is being fed: a spawner that only wrote would stall
  // once both pipes were full.
  TempFolder folder;
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\n";
  Program p(folder.Path(), Shell("exec cat"));
  ASSERT_TRUE(p.Type(text, 20000));
  p.EndInput();
  const Outcome r = p.Finish(20000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.console, text);
}

TEST(Spawner, ASignalReachesTheRunningProgram) {
  TempFolder folder;
  Program p(folder.Path(), Shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(p.WaitFor("ready\n", 10000));
  ASSERT_TRUE(p.SendSignal(SIGTERM));
  const Outcome r = p.Finish(10000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_FALSE(p.SendSignal(SIGTERM));  // reaped
}

TEST(Spawner, AProgramPastTheDeadlineIsKilled) {
  TempFolder folder;
  Program p(folder.Path(), Shell("exec sleep 30"));  // input left open
  const Outcome r = p.Finish(200);
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.signal, SIGKILL);
}

// True once the process is gone or a zombie, within `ms`: a process killed
// after its parent ended waits for init to reap it.
bool GoneWithin(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 10) {
    const std::string stat = arbolith_test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    if (stat.empty() || (paren != std::string::npos && stat.compare(paren, 4, ") Z ") == 0)) {
      return true;
    }
    usleep(10000);
  }
  return false;
}

// Whatever the program started goes with it: a child it left waiting when
// it ended on its own, and one beside it when it was killed at the
// deadline (as GNU timeout's program would be under a deadlocked run).
TEST(Spawner, WhatTheProgramStartedEndsWithIt) {
  struct {
    const char* why;
    const char* script;
    int ms;
  } const cases[] = {
      {"ended on its own", "sleep 300 >/dev/null 2>&1 & echo $!", 10000},
      {"killed at the deadline", "sleep 300 >/dev/null 2>&1 & echo $!; exec sleep 300", 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder folder;
    Program p(folder.Path(), Shell(c.script));
    ASSERT_TRUE(p.WaitFor("\n", 10000));
    const Outcome r = p.Finish(c.ms);
    const pid_t child = static_cast<pid_t>(std::stol(r.console));
    EXPECT_TRUE(GoneWithin(child, 2000)) << child;
  }
}

// A test that dies before it finishes its run, by a crash or ctest's own
// timeout, takes the run with it.
TEST(Spawner, ARunEndsWithTheTestThatStartedIt) {
#ifndef __linux__
  GTEST_SKIP() << "the parent's death is told only on Linux";
#endif
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // This test's process has one thread, which a fork may copy.
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    Program p(folder.Path(), Shell("exec sleep 300"));
    const pid_t run = p.Pid();
    if (write(ends[1], &run, sizeof run) != sizeof run) _exit(1);
    _exit(0);  // without finishing the run
  }
  close(ends[1]);
  pid_t run = -1;
  ASSERT_EQ(read(ends[0], &run, sizeof run), static_cast<ssize_t>(sizeof run));
  close(ends[0]);
  ASSERT_EQ(waitpid(test, nullptr, 0), test);
  EXPECT_TRUE(GoneWithin(run, 2000)) << run;
}

// As root, a run under a process limit is a user no account has: it is given a
// copy of the program that user can run, or the reason there is none.
TEST(Spawner, ALimitedRunGetsAProgramItsUserCanReach) {
  if (getuid() != 0) GTEST_SKIP() << "the limited run is this user's own, as the built program is";
  TempFolder open_bin;
  std::string why;
  const std::string program = arbolith_test::ProgramForLimitedRuns(open_bin, &why);
  ASSERT_NE(program, "") << why;
  EXPECT_NE(program, arbolith_test::kProgram);
  TempFolder run;
  ASSERT_EQ(chmod(run.Path().c_str(), 0777), 0);
  Options o;
  o.program = program.c_str();
  o.process_limit = 64;
  o.arguments = {"--version"};
  EXPECT_EQ(RunWith(run.Path(), "", 10000, o).console.compare(0, 9, "arbolith "), 0);
  // Under a folder only its owner may enter, it says so by name.
  TempFolder private_tmp;
  ASSERT_EQ(chmod(private_tmp.Path().c_str(), 0700), 0);
  const char* const old = std::getenv("TMPDIR");
  const std::string kept = old != nullptr ? old : "";
  setenv("TMPDIR", private_tmp.Path().c_str(), 1);
  std::string none_why;
  std::string none;
  {
    TempFolder closed_bin;
    none = arbolith_test::ProgramForLimitedRuns(closed_bin, &none_why);
  }
  if (old != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(none, "");
  EXPECT_NE(none_why.find("user " + std::to_string(arbolith_test::LimitedUser()) + " may not enter " + private_tmp.Path() + " (mode 0700)"),
            std::string::npos)
      << none_why;
}

TEST(Spawner, LimitsAreSetBeforeTheProgramStarts) {
#ifdef ARBOLITH_UNDER_EMULATOR
  GTEST_SKIP() << "an emulated process keeps its limits to itself";
#endif
  TempFolder folder;
  Options o = Shell("ulimit -v; exec head -c 100000 /dev/zero >big");
  o.file_size_limit = 4096;
  o.address_space_limit = 256 << 20;
  const Outcome r = RunWith(folder.Path(), "", 10000, o);
  EXPECT_EQ(r.console, std::to_string(256 << 10) + "\n");  // KiB
  EXPECT_EQ(r.signal, SIGXFSZ);
  struct stat st {};
  ASSERT_EQ(stat(folder.File("big").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4096);
}

// A run nobody limited on purpose is still capped: a fault that grows a
// plant without end must end its own test, not fill the disk or hang.
TEST(Spawner, EveryRunIsCappedUnlessTheCallerLiftsTheCap) {
#ifdef ARBOLITH_UNDER_EMULATOR
  GTEST_SKIP() << "an emulated process keeps its limits to itself";
#endif
  TempFolder folder;
  const char* const limits = "exec awk '/^Max (cpu time|file size)/ { print $4, $5 }' /proc/self/limits";
  const Outcome r = RunWith(folder.Path(), "", 10000, Shell(limits));
  const std::string cpu = std::to_string(arbolith_test::kCpuCap);
  const std::string file = std::to_string(arbolith_test::kFileCap);
  // The hard limits too: the cap is the run's own, not one it inherited.
  EXPECT_EQ(r.console, cpu + " " + std::to_string(arbolith_test::kCpuCap + 10) + "\n" + file +
                           " " + file + "\n");
  Options lifted = Shell(limits);
  lifted.cpu_limit = -1;
  lifted.file_size_limit = -1;
  const Outcome free = RunWith(folder.Path(), "", 10000, lifted);
  EXPECT_NE(free.console, r.console);
  // And no wait outlasts the wall cap, though the caller asks for ever.
  Options waits = Shell("exec sleep 30");
  waits.wall_limit_ms = 200;
  Program p(folder.Path(), waits);
  EXPECT_FALSE(p.Type("typed", -1) && p.WaitFor("never", -1));
  const Outcome o = p.Finish(-1);
  EXPECT_TRUE(o.timed_out);
  EXPECT_EQ(o.signal, SIGKILL);
}

// The runs in process write real files too: past the cap a write fails
// (SIGXFSZ ignored), and the test that made it sees the failure.
TEST(Spawner, TheTestsOwnWritesAreCappedToo) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_LE(limit.rlim_cur, static_cast<rlim_t>(arbolith_test::kFileCap));
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(Spawner, StandardOutputCanBeClosedOrThrownAway) {
  TempFolder folder;
  const char* const kProbe =
      "if [ -e /proc/$$/fd/1 ]; then echo open >&2; else echo closed >&2; fi";
  struct {
    Stdout out;
    const char* state;
  } const cases[] = {
      {Stdout::kPipe, "open\n"},
      {Stdout::kClosedPipe, "open\n"},
      {Stdout::kClosedDescriptor, "closed\n"},
      {Stdout::kNull, "open\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Options o = Shell(kProbe);
    o.out = c.out;
    o.capture_errors = true;
    EXPECT_EQ(RunWith(folder.Path(), "", 10000, o).errors, c.state);
  }
  // A pipe nobody reads: the first write ends the shell by SIGPIPE.
  Options o = Shell("echo x; exit 0");
  o.out = Stdout::kClosedPipe;
  EXPECT_EQ(RunWith(folder.Path(), "", 10000, o).signal, SIGPIPE);
  o.out = Stdout::kNull;
  const Outcome thrown = RunWith(folder.Path(), "", 10000, o);
  EXPECT_EQ(thrown.status, 0);
  EXPECT_EQ(thrown.console, "");
}

#ifdef __linux__
// The status flags of descriptors 0 and 1 as the kernel shows them to grep,
// which inherits them as they were handed over.
TEST(Spawner, NonblockingEndsAreHandedOverOnlyWhenAsked) {
  TempFolder folder;
  for (const bool nonblocking : {false, true}) {
    for (const bool input : {false, true}) {
      SCOPED_TRACE(std::string(nonblocking ? "nonblocking " : "blocking ") +
                   (input ? "input" : "output"));
      Options o = Shell("exec grep -h flags /proc/self/fdinfo/0 /proc/self/fdinfo/1");
      (input ? o.nonblocking_input : o.nonblocking_output) = nonblocking;
      const Outcome r = RunWith(folder.Path(), "", 10000, o);
      long flags[2] = {-1, -1};
      std::size_t at = 0;
      for (long& f : flags) {
        at = r.console.find("flags:", at);
        ASSERT_NE(at, std::string::npos) << r.console;
        at += 6;
        f = std::strtol(r.console.c_str() + at, nullptr, 8);
      }
      EXPECT_EQ((flags[0] & O_NONBLOCK) != 0, nonblocking && input) << r.console;
      EXPECT_EQ((flags[1] & O_NONBLOCK) != 0, nonblocking && !input) << r.console;
    }
  }
}
#endif

}  // namespace
#endif  // _WIN32
