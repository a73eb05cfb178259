// The system seam on Windows, through the C runtime's descriptors: every
// stream is binary, so the bytes are those of every other system (the
// scene file's CR is the program's own, the console's line end a bare LF).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {
namespace {

volatile std::sig_atomic_t stop_signal = 0;  // the stop signal that arrived first, or 0
volatile ULONGLONG stop_time = 0;            // when it arrived, GetTickCount64 milliseconds
bool stdout_was_closed = false;                // descriptor 1 was missing at the start

// As on every system: a copy within a second of the first stop is the same
// request, a stop after that ends the program at once.
constexpr ULONGLONG kGraceMilliseconds = 1000;

extern "C" void OnStopSignal(int sig) {
  std::signal(sig, OnStopSignal);  // the C runtime resets a handler once it runs
  if (stop_signal == 0) {
    stop_time = GetTickCount64();
    stop_signal = sig;
  } else if (GetTickCount64() - stop_time >= kGraceMilliseconds) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

}  // namespace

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

// A console write on Windows cannot be waited on with the stop: it is a
// plain write, and a stop while it is blocked is heard once it returns.
// (The handler runs on a thread of its own and could cancel the main
// thread's blocked write, but not without a race against the scene file's
// write that follows it, which must never be cancelled.)
bool WriteUnlessStopped(int fd, const char* bytes, std::size_t n) { return WriteAll(fd, bytes, n); }

bool PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) == -1 && fd == 1) stdout_was_closed = true;
    if (_get_osfhandle(fd) == -1 && _open("NUL", _O_RDWR | _O_BINARY) != fd) return false;
    _setmode(fd, _O_BINARY);  // a CR typed before the line end is white space
  }
  for (const int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, OnStopSignal);
  return true;
}

bool StandardOutputWasClosed() { return stdout_was_closed; }

// NUL itself is not told from another character device here.
bool StandardOutputReachesNobody() { return stdout_was_closed; }

bool StandardOutputIsStandardError() {
  const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  const HANDLE err = reinterpret_cast<HANDLE>(_get_osfhandle(2));
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(out) != FILE_TYPE_DISK || GetFileType(err) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return GetFileInformationByHandle(out, &a) != 0 && GetFileInformationByHandle(err, &b) != 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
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

std::size_t DescriptorSource::Get(char* bytes, std::size_t n) {
  for (;;) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
    const int done = _read(fd_, bytes, chunk);
    if (done >= 0) return static_cast<std::size_t>(done);
    if (errno == EINTR && stop_signal == 0) continue;
    return 0;
  }
}

namespace {

// True when the file named is the one the standard descriptor fd (1 or 2)
// writes to: the same volume and the same file index.
bool IsStandardStream(const char* name, int fd) {
  const HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK) return false;
  // Opened for its attributes alone, sharing everything: it disturbs no one.
  const HANDLE file = CreateFileA(name, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = GetFileInformationByHandle(out, &a) != 0 &&
                    GetFileInformationByHandle(file, &b) != 0 &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(file);
  return same;
}

}  // namespace

bool WriteAllAt(int fd, unsigned long long offset, const char* bytes, std::size_t n) {
  // The descriptor is this thread's alone while the head is written: the
  // body is out, so nothing else moves its position.
  const __int64 end = _lseeki64(fd, 0, SEEK_CUR);
  if (end < 0 || _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  const bool kept = WriteAll(fd, bytes, n);
  const int error = errno;
  const bool back = _lseeki64(fd, end, SEEK_SET) >= 0;
  errno = error;
  return kept && back;
}

bool CutAt(int fd, unsigned long long size) {
  // The end of a file is where its position is when SetEndOfFile is called.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE ||
      _lseeki64(fd, static_cast<__int64>(size), SEEK_SET) != static_cast<__int64>(size)) {
    return false;
  }
  if (SetEndOfFile(handle)) return true;
  errno = EIO;
  return false;
}

const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\' || *c == ':') name = c + 1;
  }
  return name;
}

namespace {

FileIdentity IdentityOfHandle(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return FileIdentity();
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) return FileIdentity();
  FileIdentity id;
  id.known = true;
  id.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  id.regular = !id.directory;
  id.device = info.dwVolumeSerialNumber;
  id.number = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return id;
}

}  // namespace

FileIdentity IdentityOfDescriptor(int fd) {
  return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

FileIdentity IdentityOfStream(std::FILE* file) { return IdentityOfDescriptor(_fileno(file)); }

FileIdentity IdentityOfPath(const char* name) {
  // Opened for its attributes alone, sharing everything, as the standard
  // streams' check does; a folder opens only with backup semantics.
  const HANDLE file = CreateFileA(name, FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileIdentity();
  const FileIdentity id = IdentityOfHandle(file);
  CloseHandle(file);
  return id;
}

bool RegularAt(int fd, unsigned long long* offset) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
  const __int64 at = _lseeki64(fd, 0, SEEK_CUR);
  if (at < 0) return false;
  *offset = static_cast<unsigned long long>(at);
  return true;
}

bool SeekablePath(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // missing, or the open will tell why not
  return (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

OutputFile::OutputFile(const char* name) : name_(name) {
  // Checked before the open: standard output's own handle writes to it, so
  // the open below would fail for a reason that is not another run; and
  // standard error's would write the program's messages into the plant.
  for (const int standard : {1, 2}) {
    if (IsStandardStream(name, standard)) {
      Refuse(standard == 1 ? " is also standard output" : " is also standard error");
      return;
    }
  }
  // Others may read it (POV-Ray does) but not write it: a second run's open
  // fails with a sharing violation. Not emptied by the open, so that such a
  // failure leaves it as it is.
  const errno_t error = _sopen_s(&fd_, name, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                 _SH_DENYWR, _S_IREAD | _S_IWRITE);
  if (error != 0) {
    fd_ = -1;
    if (_doserrno == ERROR_SHARING_VIOLATION) {
      Refuse(": in use by another run");
    } else {
      TellError(error);
    }
    return;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  if (GetFileType(handle) != FILE_TYPE_DISK) return;
  if (_chsize_s(fd_, 0) != 0) {
    TellError(errno);
    _close(fd_);
    fd_ = -1;
    return;
  }
  regular_ = true;
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  if (!owned_) {  // another's descriptor: let go, not closed
    fd_ = -1;
    return true;
  }
  const bool kept = _close(fd_) == 0;
  if (!kept) TellError(errno);
  fd_ = -1;
  return kept;
}

}  // namespace arbolith
