// The system seam on Windows, through the C runtime's descriptors: every
// stream is binary, so the bytes are those of every other system (the
// scene file's CR is the program's own, the console's line end a bare LF).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {
namespace {

volatile std::sig_atomic_t stop_signal = 0;  // the stop signal that arrived, or 0

extern "C" void OnStopSignal(int sig) {
  if (stop_signal != 0) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  stop_signal = sig;
  std::signal(sig, OnStopSignal);  // the C runtime resets a handler once it runs
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
    const int done = _write(fd, bytes, chunk);
    if (done < 0) {
      if (errno == EINTR) continue;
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
  const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
  for (;;) {
    const int done = _write(fd, bytes, chunk);
    if (done > 0) return static_cast<std::size_t>(done);
    if (done == 0) {
      errno = EIO;
      return 0;
    }
    if (errno != EINTR) return 0;
  }
}

bool PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1 && _open("NUL", _O_RDWR | _O_BINARY) != fd) return false;
    _setmode(fd, _O_BINARY);  // a CR typed before the line end is white space
  }
  for (const int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, OnStopSignal);
  return true;
}

bool StopRequested() { return stop_signal != 0; }

void EndByStopSignal() {
  const int sig = stop_signal;
  if (sig == 0) return;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

bool ProgressFits() { return _isatty(2) != 0 && _isatty(1) == 0; }

std::size_t DescriptorSource::get(char* bytes, std::size_t n) {
  for (;;) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
    const int done = _read(fd_, bytes, chunk);
    if (done >= 0) return static_cast<std::size_t>(done);
    if (errno == EINTR && stop_signal == 0) continue;
    return 0;
  }
}

OutputFile::OutputFile(const char* name) : name_(name) {
  fd_ =
      _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd_ < 0) complain(errno);
}

bool OutputFile::close() {
  if (fd_ < 0) return true;
  const bool kept = _close(fd_) == 0;
  if (!kept) complain(errno);
  fd_ = -1;
  return kept;
}

}  // namespace arbolith
