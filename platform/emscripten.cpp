// The system seam under WebAssembly. Under Node (the console program, with
// the host's files and descriptors reached through NODERAWFS) and in a
// browser's worker (the page, which never opens a file) there are no
// signals, no poll on the standard input and no pipe to wake it: reads and
// writes go straight to the descriptors, and a stop is the page's own
// business (web/).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {

// Nothing to arrange: no descriptor can be missing from Node's table in a
// way the scene file's open would fill, and no signal reaches the program.
std::size_t WriteSome(int fd, const char* bytes, std::size_t n) {
  for (;;) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done > 0) return static_cast<std::size_t>(done);
    if (done == 0) {
      errno = EIO;
      return 0;
    }
    // Full or interrupted: ask again, as a blocking write would wait.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  }
}

// No stop ever arrives: a wait for room is only a wait.
bool WriteUnlessStopped(int fd, const char* bytes, std::size_t n) { return WriteAll(fd, bytes, n); }

bool PrepareProcess() { return true; }

bool StandardOutputWasClosed() { return false; }
bool StandardOutputReachesNobody() { return false; }

bool StandardOutputIsStandardError() { return false; }

bool StopRequested() { return false; }

void EndByStopSignal() {}

bool ProgressFits() { return false; }

std::size_t DescriptorSource::Get(char* bytes, std::size_t n) {
  for (;;) {
    const ssize_t done = ::read(fd_, bytes, n);
    if (done >= 0) return static_cast<std::size_t>(done);
    // A pipe that has nothing yet reports EAGAIN: ask again, as a blocking
    // read would wait.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return 0;
  }
}

OutputFile::OutputFile(const char* name) : name_(name) {
  // Not emptied by the open: a file that is this run's own standard output
  // must be left as it is. (Emscripten's flock locks nothing, so another
  // run writing the file is not seen here.)
  fd_ = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    TellError(errno);
    return;
  }
  struct stat file {};
  if (fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode)) return;  // a device: as it is
  regular_ = true;
  for (const int standard : {1, 2}) {
    struct stat out {};
    if (fstat(standard, &out) == 0 && out.st_dev == file.st_dev && out.st_ino == file.st_ino) {
      Refuse(standard == 1 ? " is also standard output" : " is also standard error");
      return;
    }
  }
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
