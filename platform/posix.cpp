// The system seam on POSIX systems.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/bytes.h"
#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {
namespace {

volatile std::sig_atomic_t stop_signal = 0;  // the stop signal that arrived first, or 0
// When it arrived (CLOCK_MONOTONIC); written by the handler before stop_signal.
timespec stop_time{};
// Written by the handler, so that a wait that is about to begin sees the
// stop even when it arrived just before the wait began. Never drained: once
// a stop is requested it stays readable.
int wake_pipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

bool stdout_was_closed = false;  // descriptor 1 was missing at the start

// One event may send its stop twice: GNU timeout signals the program and
// then its own process group, and a terminal that closes under a shell
// brings one hang-up from the shell and one from the kernel, well within it.
// A copy within this grace is the same event; a signal after it is a
// deliberate second request, for a run whose close is stuck, and ends the
// program at once.
constexpr long kGraceNanoseconds = 1000000000L;

bool PastGrace() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long elapsed = (static_cast<long long>(now.tv_sec) - stop_time.tv_sec) * 1000000000LL +
                            (now.tv_nsec - stop_time.tv_nsec);
  return elapsed >= kGraceNanoseconds;
}

// Only async-signal-safe calls. It runs on the main thread alone: a thread
// the program starts must block the stop signals first, so that a stop
// wakes the waits of the main thread through the pipe and nothing else.
extern "C" void OnStopSignal(int sig) {
  const int saved_errno = errno;
  if (stop_signal == 0) {
    clock_gettime(CLOCK_MONOTONIC, &stop_time);
    stop_signal = sig;
    if (wake_pipe[1] >= 0) {
      const ssize_t n = ::write(wake_pipe[1], "!", 1);
      (void)n;  // a full pipe is awake already
    }
  } else if (sig != SIGXCPU && PastGrace()) {
    // The kernel repeats SIGXCPU every second past the soft limit by
    // itself, and ends the program at the hard one: no repeat of it asks
    // for more than the first did.
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered once the handler returns
  }
  errno = saved_errno;
}

// Waits until fd is ready for events, stop or no stop: the scene file is
// finished whatever comes.
void Await(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Waits until fd has room or a stop is requested, whichever comes first.
// The handler writes the wake pipe and nothing drains it, so a stop that
// arrived at any moment before the wait ends it at once. Without the pipe,
// the wait is cut short now and then to look at the stop again.
void AwaitRoomOrStop(int fd) {
  pollfd p[2] = {{fd, POLLOUT, 0}, {wake_pipe[0], POLLIN, 0}};
  if (::poll(p, 2, wake_pipe[0] < 0 ? 50 : -1) < 0 && errno != EINTR) {
    const timespec pause{0, 10000000};  // no waiting to be had: do not spin
    nanosleep(&pause, nullptr);
  }
}

// After a stop, console text that must wait for room still goes out while
// the grace lasts, so that a console read to its end shows the whole echo
// (its reader may be slow on a loaded machine); a console nobody reads
// drops the rest when the grace runs out, so it never holds a stop for
// long. True when fd has room.
bool AwaitRoomAfterStop(int fd) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left =
      kGraceNanoseconds - ((static_cast<long long>(now.tv_sec) - stop_time.tv_sec) * 1000000000LL +
                           (now.tv_nsec - stop_time.tv_nsec));
  if (left <= 0) return false;
  pollfd p{fd, POLLOUT, 0};
  int ready;
  while ((ready = ::poll(&p, 1, static_cast<int>(left / 1000000) + 1)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (p.revents & POLLOUT) != 0;
}

// How the console writes to standard output or standard error without a
// write ever blocking where a stop cannot reach it.
enum class ConsoleWay {
  kOwn,            // a non-blocking description of its own, console_fd
  kSocket,         // the descriptor itself, each send non-blocking
  kTerminal,       // the descriptor itself, a terminal (see WaitThenWrite)
  kWaitThenWrite,  // the descriptor itself: a pipe, a file, a device
  kUnwritable,     // open for reading only (a shell's 1<&0): every write fails
};
ConsoleWay console_way[3] = {ConsoleWay::kWaitThenWrite, ConsoleWay::kWaitThenWrite,
                             ConsoleWay::kWaitThenWrite};
int console_fd[3] = {-1, -1, -1};  // for kOwn: the description opened for it

// Chooses how the console writes fd (1 or 2). A terminal or a pipe is
// opened anew through /proc: a description of its own, so that making it
// non-blocking leaves the shell's, which fd shares, as it is.
void ChooseConsoleWay(int fd) {
  if (console_fd[fd] >= 0) return;  // chosen already
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  const bool terminal = isatty(fd) == 1;
  if (S_ISSOCK(st.st_mode)) {
    console_way[fd] = ConsoleWay::kSocket;
    return;
  }
  // A descriptor open for reading only refuses every write at once; poll
  // would never call it ready, and a description opened for writing
  // through /proc would be another end of the pipe: the one we read.
  const int mode = fcntl(fd, F_GETFL);
  if (mode != -1 && (mode & O_ACCMODE) == O_RDONLY) {
    console_way[fd] = ConsoleWay::kUnwritable;
    return;
  }
  if (terminal) console_way[fd] = ConsoleWay::kTerminal;
  if (!terminal && !S_ISFIFO(st.st_mode)) return;  // a file or a device does not hold a write
#ifdef TIOCGPTN
  // A pseudo-terminal's master opened anew is a new pseudo-terminal.
  unsigned pty = 0;
  if (terminal && ioctl(fd, TIOCGPTN, &pty) == 0) return;
#endif
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // Without /proc (or for a pipe whose reader has gone), the descriptor
  // itself is written. So it is when the path leads to another object
  // than fd, which the writes would then miss.
  const int own = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened {};
  if (own < 0) return;
  if (fstat(own, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
      opened.st_rdev != st.st_rdev) {
    ::close(own);
    return;
  }
  console_fd[fd] = own;
  console_way[fd] = ConsoleWay::kOwn;
}

// Writes after poll says fd has room: a pipe then takes PIPE_BUF bytes
// without blocking, so a stop that arrives during the write is seen at the
// next wait. A terminal promises no such room: there a stop requested
// already drops the text before the write, and one that comes during the
// write interrupts it (the handlers do not restart calls).
// One write of the n bytes' first part, once there is room: how many it
// took, or 0, errno set, for a refusal or a stop.
std::size_t WriteWhenRoom(int fd, const char* bytes, std::size_t n, bool terminal) {
  for (;;) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(p, 2, wake_pipe[0] < 0 ? 50 : -1);  // as DescriptorSource::Get
    if (ready < 0) {
      if (errno != EINTR) return WriteSome(fd, bytes, n);  // no waiting to be had
      if (stop_signal == 0) continue;
      p[0].revents = 0;  // without the pipe, the interruption is the stop
    }
    if (ready == 0 && stop_signal == 0) continue;
    if (terminal && stop_signal != 0) {
      errno = EINTR;  // a terminal's write might not return: dropped
      return 0;
    }
    if (p[0].revents == 0 && (stop_signal == 0 || !AwaitRoomAfterStop(fd))) {
      errno = EINTR;  // stopped while the reader held the stream full
      return 0;
    }
    const ssize_t done = ::write(fd, bytes, std::min<std::size_t>(n, PIPE_BUF));
    if (done < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return 0;
    }
    if (done == 0) {
      errno = EIO;
      return 0;
    }
    return static_cast<std::size_t>(done);
  }
}

bool WaitThenWrite(int fd, const char* bytes, std::size_t n, bool terminal) {
  return TakeAll(
      [fd, terminal](const char* b, std::size_t k) { return WriteWhenRoom(fd, b, k, terminal); },
      bytes, n);
}

// One write of the n bytes' first part on the console's own non-blocking
// description (or socket): how many it took, or 0, errno set, for a
// refusal or a stop. Never blocks: a stop is only ever waited for in the
// waits, where the wake pipe brings it whenever it arrives.
std::size_t WriteOwn(ConsoleWay way, int fd, const char* bytes, std::size_t n) {
  for (;;) {
    const ssize_t done = way == ConsoleWay::kSocket
                             ? ::send(fd, bytes, n, MSG_DONTWAIT | MSG_NOSIGNAL)
                             : ::write(console_fd[fd], bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
      // Full. After a stop the text waits only while the reader takes it.
      const int full = way == ConsoleWay::kSocket ? fd : console_fd[fd];
      if (stop_signal != 0) {
        if (AwaitRoomAfterStop(full)) continue;
        errno = EINTR;  // stopped while the reader held the stream full
        return 0;
      }
      AwaitRoomOrStop(full);
      continue;
    }
    if (done == 0) {
      errno = EIO;
      return 0;
    }
    return static_cast<std::size_t>(done);
  }
}

}  // namespace

bool WriteUnlessStopped(int fd, const char* bytes, std::size_t n) {
  const ConsoleWay way = fd == 1 || fd == 2 ? console_way[fd] : ConsoleWay::kWaitThenWrite;
  if (way == ConsoleWay::kUnwritable) {
    errno = EBADF;
    return false;
  }
  if (way == ConsoleWay::kWaitThenWrite || way == ConsoleWay::kTerminal) {
    return WaitThenWrite(fd, bytes, n, way == ConsoleWay::kTerminal);
  }
  return TakeAll([way, fd](const char* b, std::size_t k) { return WriteOwn(way, fd, b, k); },
                 bytes, n);
}

std::size_t WriteSome(int fd, const char* bytes, std::size_t n) {
  for (;;) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done > 0) return static_cast<std::size_t>(done);
    if (done == 0) {
      errno = EIO;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    Await(fd, POLLOUT);  // a non-blocking descriptor that is full: wait for room
  }
}

bool PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == 1) stdout_was_closed = true;
    if (open("/dev/null", O_RDWR) != fd) return false;
  }
  for (int fd = 1; fd <= 2; ++fd) ChooseConsoleWay(fd);
  // A refused write is reported by its result: a closed pipe on the console
  // drops the console text, a file past the size limit fails the file.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (::pipe(wake_pipe) == 0) {
    for (const int fd : wake_pipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  for (const int sig : kStopSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // nohup and the like: stay deaf
    struct sigaction act {};
    act.sa_handler = OnStopSignal;
    // One handler at a time: two copies of one event never both see no
    // stop yet.
    sigemptyset(&act.sa_mask);
    for (const int other : kStopSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = 0;  // no SA_RESTART: a read waiting at a prompt must return
    sigaction(sig, &act, nullptr);
  }
  return true;
}

bool StandardOutputWasClosed() { return stdout_was_closed; }

bool StandardOutputReachesNobody() {
  if (stdout_was_closed) return true;
  struct stat out {}, null {};
  return fstat(1, &out) == 0 && S_ISCHR(out.st_mode) && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && out.st_rdev == null.st_rdev;
}

bool StandardOutputIsStandardError() {
  struct stat out {}, err {};
  if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return false;
  const bool mixes = S_ISREG(out.st_mode) || S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode);
  return mixes && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

bool StopRequested() { return stop_signal != 0; }

void EndByStopSignal() {
  const int sig = stop_signal;
  if (sig == 0) return;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  _exit(128 + sig);  // the signal was blocked or ignored after all
}

bool ProgressFits() { return isatty(2) == 1 && isatty(1) == 0; }

std::size_t DescriptorSource::Get(char* bytes, std::size_t n) {
  for (;;) {
    // Wait for input or a stop request, whichever comes first: a
    // non-blocking descriptor is waited on as a terminal would be, and a
    // stop that arrived just before the wait still ends it. (Without the
    // wake pipe its slot is -1, which poll leaves out.)
    // Without the pipe (no descriptors to spare) a stop that came just
    // before the wait would not end it: the wait looks again now and then.
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (::poll(p, 2, wake_pipe[0] < 0 ? 50 : -1) < 0 && errno != EINTR) return 0;
    if (stop_signal != 0) return 0;
    if (p[0].revents == 0) continue;
    const ssize_t done = ::read(fd_, bytes, n);
    if (done >= 0) return static_cast<std::size_t>(done);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  }
}

namespace {

// The files this run has locked, so that one named again under another
// spelling (./x.glb, a link) is told as such and not as another run's.
// Outputs are opened on the main thread alone.
struct Held {
  dev_t dev;
  ino_t ino;
};
Held held[32];
std::size_t held_count = 0;

bool HeldHere(const struct stat& file) {
  for (std::size_t i = 0; i < held_count; ++i) {
    if (held[i].dev == file.st_dev && held[i].ino == file.st_ino) return true;
  }
  return false;
}

}  // namespace

OutputFile::OutputFile(const char* name) : name_(name) {
  // Write-only, so that a FIFO is read by its reader and not by us; without
  // a reader the non-blocking open fails at once instead of waiting for one.
  // Not emptied by the open: a file that another run is writing, or that is
  // this run's own standard output, must be left as it is.
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    TellError(errno);
    return;
  }
  const int flags = fcntl(fd_, F_GETFL);
  if (flags != -1) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  struct stat file {};
  if (fstat(fd_, &file) != 0) return;
  // A file, a pipe or a socket that standard output also writes would mix
  // the plant into the console, and one that standard error writes would
  // take the program's messages into the plant. A device is left out:
  // /dev/null as both is an ordinary way to time a run, and a terminal as
  // both mixes nothing that was not meant to be seen.
  if (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode) || S_ISSOCK(file.st_mode)) {
    for (const int standard : {1, 2}) {
      struct stat out {};
      if (fstat(standard, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino) {
        Refuse(standard == 1 ? " is also standard output" : " is also standard error");
        return;
      }
    }
  }
  if (!S_ISREG(file.st_mode)) return;  // a FIFO, a device: as it is
  regular_ = true;
  // The lock is the other runs' to see, and goes with the descriptor. A
  // file system without locks leaves the file unlocked.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    Refuse(HeldHere(file) ? ": the same file as another output of this run"
                          : ": in use by another run");
    return;
  }
  if (held_count < sizeof held / sizeof held[0]) held[held_count++] = Held{file.st_dev, file.st_ino};
  // An empty file is left as it is, now that it is locked: emptying it
  // would change nothing but ext4's mark of a file replaced by truncation,
  // whose close then sends the whole plant to the disk while the run waits.
  struct stat locked {};
  if (fstat(fd_, &locked) == 0 && locked.st_size == 0) return;
  if (ftruncate(fd_, 0) != 0) {
    TellError(errno);
    ::close(fd_);
    fd_ = -1;
  }
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  if (!owned_) {  // another's descriptor: let go, not closed
    fd_ = -1;
    return true;
  }
  const bool kept = ::close(fd_) == 0;
  if (!kept) TellError(errno);
  fd_ = -1;
  return kept;
}

}  // namespace arbolith
