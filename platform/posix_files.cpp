// The file calls that POSIX systems and WebAssembly's Node file system answer
// alike, shared by posix.cpp and emscripten.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {

// Each pass advances bytes and offset by what pwrite took, so a short write resumes where it
// ended: 10 bytes at offset 100, 4 of them taken, leaves 6 for offset 104.
bool WriteAllAt(int fd, unsigned long long offset, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::pwrite(fd, bytes, n, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A zero result sets no errno, yet OutputFile::Rewrite reports errno on failure.
      if (done == 0) errno = ENOSPC;
      return false;
    }
    bytes += done;
    n -= static_cast<std::size_t>(done);
    offset += static_cast<unsigned long long>(done);
  }
  return true;
}

bool CutAt(int fd, unsigned long long size) {
  const auto at = static_cast<off_t>(size);
  int done;
  while ((done = ::ftruncate(fd, at)) != 0 && errno == EINTR) {
  }
  // ftruncate leaves the position alone; without the seek, the next write after a cut would land
  // past the new end and leave a gap of zeros.
  return done == 0 && ::lseek(fd, at, SEEK_SET) == at;
}

bool RegularAt(int fd, unsigned long long* offset) {
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  // In append mode the position may still be 0 before the first write, though that write lands at
  // the end: for a 500-byte file the answer is 500.
  const off_t at = flags != -1 && (flags & O_APPEND) != 0 ? file.st_size : ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) return false;
  *offset = static_cast<unsigned long long>(at);
  return true;
}

bool SeekablePath(const char* name) {
  struct stat file {};
  if (::stat(name, &file) != 0) return true;  // missing, or the open will tell why not
  return !S_ISFIFO(file.st_mode) && !S_ISCHR(file.st_mode) && !S_ISBLK(file.st_mode) &&
         !S_ISSOCK(file.st_mode);
}

namespace {

FileIdentity IdentityFrom(const struct stat& file) {
  FileIdentity id;
  id.known = true;
  id.regular = S_ISREG(file.st_mode);
  id.directory = S_ISDIR(file.st_mode);
  // Inode numbers repeat across file systems, so only device and number together identify a file.
  id.device = static_cast<unsigned long long>(file.st_dev);
  id.number = static_cast<unsigned long long>(file.st_ino);
  return id;
}

}  // namespace

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0) return FileIdentity();
  return IdentityFrom(file);
}

FileIdentity IdentityOfStream(std::FILE* file) { return IdentityOfDescriptor(::fileno(file)); }

FileIdentity IdentityOfPath(const char* name) {
  struct stat file {};
  if (::stat(name, &file) != 0) return FileIdentity();
  return IdentityFrom(file);
}

// The result points into path and lives no longer than it: "a/b.glb" gives "b.glb", "a/" an empty
// string.
const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/') name = c + 1;
  }
  return name;
}

}  // namespace arbolith
