// The system seam on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/system.h"

namespace arbolith {
namespace {

bool WriteAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (done == 0) return false;
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

bool PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return false;
  }
  // A closed pipe on the console must not stop the plant half written: the
  // console then drops its text and the scene file completes.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

std::size_t DescriptorSource::get(char* bytes, std::size_t n) {
  for (;;) {
    const ssize_t done = ::read(fd_, bytes, n);
    if (done >= 0) return static_cast<std::size_t>(done);
    if (errno != EINTR) return 0;
  }
}

bool DescriptorSink::put(const char* bytes, std::size_t n) { return WriteAll(fd_, bytes, n); }

OutputFile::OutputFile(const char* name)
    : fd_(::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}

OutputFile::~OutputFile() { close(); }

bool OutputFile::put(const char* bytes, std::size_t n) {
  return fd_ >= 0 && WriteAll(fd_, bytes, n);
}

bool OutputFile::close() {
  if (fd_ < 0) return true;
  const bool kept = ::close(fd_) == 0;
  fd_ = -1;
  return kept;
}

}  // namespace arbolith
