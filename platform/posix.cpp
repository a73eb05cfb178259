// The system seam on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {
namespace {

volatile std::sig_atomic_t stop_signal = 0;  // the stop signal that arrived, or 0
// Written by the handler, so that a read about to wait sees the signal even
// when it arrived just before the read began.
int wake_pipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int sig) {
  if (stop_signal != 0) {
    // A second request while the first is being honoured (the file stuck on
    // a full pipe, say) ends the program at once.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  stop_signal = sig;
  if (wake_pipe[1] >= 0) {
    const ssize_t n = ::write(wake_pipe[1], "!", 1);
    (void)n;  // a full pipe has woken the reader already
  }
}

// Waits until fd is ready for events; false when a stop was requested.
bool Await(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return true;  // let the next call report the error
    if (stop_signal != 0) return false;
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      // A non-blocking descriptor that is full: wait for room, lose nothing.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && Await(fd, POLLOUT)) continue;
      return false;
    }
    if (done == 0) {
      errno = EIO;
      return false;
    }
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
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
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && Await(fd, POLLOUT)) continue;
    return 0;
  }
}

bool PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return false;
  }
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
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // no SA_RESTART: a read waiting at a prompt must return
    sigaction(sig, &act, nullptr);
  }
  return true;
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

std::size_t DescriptorSource::get(char* bytes, std::size_t n) {
  for (;;) {
    // Wait for input or a stop request, whichever comes first: a
    // non-blocking descriptor is waited on as a terminal would be, and a
    // stop that arrived just before the wait still ends it. (Without the
    // wake pipe its slot is -1, which poll leaves out.)
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return 0;
    if (stop_signal != 0) return 0;
    if (p[0].revents == 0) continue;
    const ssize_t done = ::read(fd_, bytes, n);
    if (done >= 0) return static_cast<std::size_t>(done);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  }
}

OutputFile::OutputFile(const char* name) : name_(name) {
  // Write-only, so that a FIFO is read by its reader and not by us; without
  // a reader the non-blocking open fails at once instead of waiting for one.
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    complain(errno);
    return;
  }
  const int flags = fcntl(fd_, F_GETFL);
  if (flags != -1) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

bool OutputFile::close() {
  if (fd_ < 0) return true;
  const bool kept = ::close(fd_) == 0;
  if (!kept) complain(errno);
  fd_ = -1;
  return kept;
}

}  // namespace arbolith
