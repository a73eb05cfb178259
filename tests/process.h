// Runs the real executable in a folder with its standard input and output
// on pipes, the way a user's terminal or script would drive it.
#ifndef ARBOLITH_TESTS_PROCESS_H
#define ARBOLITH_TESTS_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace arbolith_test {

struct Outcome {
  std::string console;
  int status = -1;         // exit status, or 128 + signal
  long peak_kib = 0;       // peak resident memory
  bool timed_out = false;  // killed after the deadline
};

enum class Stdout { kPipe, kClosedPipe, kClosedDescriptor };

class Program {
 public:
  Program(const std::string& folder, Stdout how = Stdout::kPipe) {
    signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      dup2(in[0], 0);
      if (how == Stdout::kClosedDescriptor) {
        close(1);
      } else {
        dup2(out[1], 1);
      }
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      signal(SIGPIPE, SIG_DFL);
      execl(ARBOLITH_EXE, "arbolith", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    if (how != Stdout::kPipe) {
      close(from_);
      from_ = -1;
    }
  }
  ~Program() {
    if (pid_ > 0) finish(1000);
  }

  void type(const std::string& text) {
    if (to_ >= 0 && !text.empty()) {
      const ssize_t n = write(to_, text.data(), text.size());
      (void)n;
    }
  }
  void endinput() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }
  // Reads the console until it ends with `text`; false after `ms`.
  bool waitfor(const std::string& text, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!EndsWith(console_, text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  // Waits for the program to end on its own, reading all it prints; kills it
  // after `ms`.
  Outcome finish(int ms) {
    Outcome o;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (from_ >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (!ReadSome(static_cast<int>(left.count()))) break;
    }
    int wstatus = 0;
    rusage usage{};
    for (;;) {
      const pid_t done = wait4(pid_, &wstatus, WNOHANG, &usage);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &wstatus, 0, &usage);
        o.timed_out = true;
        break;
      }
      usleep(2000);
    }
    pid_ = -1;
    endinput();
    if (from_ >= 0) close(from_);
    from_ = -1;
    o.console = console_;
    o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    o.peak_kib = usage.ru_maxrss;
    return o;
  }

 private:
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
  // False at the end of output or on timeout.
  bool ReadSome(int ms) {
    pollfd p{from_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(from_, buf, sizeof buf);
    if (n <= 0) {
      close(from_);
      from_ = -1;
      return false;
    }
    console_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string console_;
};

// Runs the program with all the input at once, then the end of input.
inline Outcome RunWith(const std::string& folder, const std::string& input, int ms = 20000) {
  Program p(folder);
  p.type(input);
  p.endinput();
  return p.finish(ms);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh empty folder, removed with its files when done.
class TempFolder {
 public:
  TempFolder() {
    char dir[] = "/tmp/arbolith-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    path_ = dir;
  }
  ~TempFolder() {
    const std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace arbolith_test

#endif
