// The operating system as the program sees it: the standard descriptors,
// one output file, the signals that ask the program to stop, and the lines
// it prints on standard error. Everything that differs between
// systems sits behind these declarations.
#ifndef ARBOLITH_PLATFORM_SYSTEM_H
#define ARBOLITH_PLATFORM_SYSTEM_H

#include <cstddef>
#include <cstdio>

#include "platform/bytes.h"

namespace arbolith {

// Makes the process fit to run: standard descriptors 0 to 2 exist (a
// missing one would be handed to the scene file by its open, and the
// console would then write into the plant); a reader that goes away and the
// file-size limit refuse a write instead of killing the program; and an
// interrupt, a termination, a hang-up or the processor-time limit only asks
// it to stop. Copies of the stop within a second of the first are the same
// request; another stop signal after that ends the program at once. Call
// it on the main thread before any other thread starts, which must then
// block those signals. False when that cannot be arranged.
bool PrepareProcess();

// True when standard output was not open when the process started (the
// null device then stands in its place): text for it, the usage or the
// version, reached nobody.
bool StandardOutputWasClosed();

// True when text for standard output reaches nobody: it was closed at the
// start, or it is the null device itself (a shell's >/dev/null). A run
// whose files all failed has then nobody to grow its plant for.
bool StandardOutputReachesNobody();

// True when standard output and standard error write the same file, pipe
// or socket (a shell's 2>&1 into a file or a pipe): the program's messages
// would then fall into what it writes there. A terminal or another device
// as both is false: it mixes nothing that was not meant to be seen.
bool StandardOutputIsStandardError();

// True once a stop signal has arrived. The program then finishes the scene
// file at a record boundary and ends.
bool StopRequested();
// Ends the process by the stop signal that arrived, as it would have ended
// without a handler, so that the caller sees it was interrupted. Returns
// when none arrived.
void EndByStopSignal();

// Writes "arbolith: " and text as one line on standard error.
void Complain(const char* text);
// The value of the environment variable name, or null when it is not
// set; read before any other thread starts.
const char* EnvironmentValue(const char* name);

// Writes text to standard error as it stands (a progress line).
void ShowOnError(const char* text, std::size_t n);
// True when standard error is a terminal and standard output is not: a
// progress line then cannot mix into the echo.
bool ProgressFits();

// Reads a standard descriptor it does not own, waiting while a
// non-blocking one has nothing yet. A read error, or a stop request while
// waiting, counts as the end of input.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  std::size_t Get(char* bytes, std::size_t n) override;

 private:
  int fd_;
};

// Writes to a descriptor it does not own, retrying short writes and
// waiting while a non-blocking one is full; a stop requested while it waits
// for room drops the rest and refuses the write.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool Put(const char* bytes, std::size_t n) override;

 private:
  int fd_;
};

// False when a file of that name is there whose first bytes cannot be
// written again after the rest (a .glb's head): a FIFO, a device, a
// socket. A missing file, a regular one, or one the open will refuse for
// its own reason (a directory) is true. Asked before any file is opened.
bool SeekablePath(const char* name);

// What tells one file from every other, so that two names of one file (a
// link, "./x" beside "x"), or a name and a file already open, are seen to
// be one: the device and the number the system gives it (Windows: the
// volume's serial number and the file index).
struct FileIdentity {
  bool known = false;      // the system told what the file is
  bool regular = false;    // a regular file, the kind a write empties
  bool directory = false;  // a folder
  unsigned long long device = 0;
  unsigned long long number = 0;  // within its device
};

// True when both were told and are one file.
inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.number == b.number;
}

// The file open at descriptor fd (0 to 2: the standard streams). Under
// WebAssembly those are the runtime's own streams, never a host's file.
FileIdentity IdentityOfDescriptor(int fd);
// The file open as a C stream.
FileIdentity IdentityOfStream(std::FILE* file);
// The file a path names, through its links; unknown where none is.
FileIdentity IdentityOfPath(const char* name);

// The part of a path after its last folder separator ("/"; on Windows "\\"
// or ":" too), or the whole path when it has none; points into path.
const char* FileNameOf(const char* path);

// A file created or emptied by the open, written and never read; owns its
// descriptor. A FIFO in its place is written like a file when it has a
// reader and fails the open when it has none. One writer at a time: the
// open fails, leaving the file as it is, when another run has it open
// (POSIX: an exclusive flock; Windows: a share mode that lets others read
// only) or when it is this run's own standard output or standard error.
// The first failure, of the open or of a write, is told on standard error
// with its reason.
class OutputFile final : public ByteSink {
 public:
  explicit OutputFile(const char* name);
  // A descriptor the program does not own (standard output) as the file:
  // written from where it stands, never emptied, locked or closed here. A
  // regular file is cut back on a refusal as a named one is, never before
  // where this run's first byte went. name is for the messages.
  OutputFile(int fd, const char* name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Opened() const { return fd_ >= 0; }
  // For a file of lines that ends with `ending` (the scene file's brace):
  // once a write is refused, the file is cut back to the end of its last
  // whole line and `ending` written there, so that it holds whole lines
  // and its end rather than a line cut short. The cut frees the room the
  // ending needs, except where the refused write ended on a line end: one
  // more line goes then. Its first `keep` bytes are never cut into: where
  // no line ends past them, the file stays as the writes left it, as does
  // a FIFO or a device, which cannot be cut. Later writes are refused.
  // Call before the first write; `ending` outlives the file.
  void EndOnRefusal(unsigned long long keep, const char* ending) {
    keep_ = keep;
    ending_ = ending;
  }
  bool Put(const char* bytes, std::size_t n) override;
  std::size_t PutSome(const char* bytes, std::size_t n) override;
  bool Close() override;
  // For a regular file only.
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override;
  bool Seekable() const override { return fd_ >= 0 && regular_; }

 private:
  void TellError(int error);
  // Counts bytes the file took, noting where its last two lines end.
  void Took(const char* bytes, std::size_t n);
  // After a refused write: the cut and the ending, where they can be had.
  void End();
  // Fails the open, telling the name followed by why; the file is untouched.
  void Refuse(const char* why);
  // The first failure's line: the name, then between, then text.
  void Tell(const char* between, const char* text);

  const char* name_;   // as given, for the message
  int fd_ = -1;        // the open file, or -1
  bool told_ = false;  // a failure has been told
  bool regular_ = false;  // a regular file, which can be written at an offset
  const char* ending_ = nullptr;  // written after the last whole line on a refusal; null: none
  unsigned long long keep_ = 0;   // bytes at the start a cut never goes into
  unsigned long long taken_ = 0;  // bytes the file took, all of them in order
  // Where the last whole line, and the one before it, end in the file: just
  // past their line feeds; 0 before there was one.
  unsigned long long last_line_ = 0;
  unsigned long long line_before_ = 0;
  bool ended_ = false;  // refused, with the ending written or tried: nothing more is written
  bool owned_ = true;   // fd_ is the file's own, closed by Close()
  unsigned long long base_ = 0;  // where the file's first byte went in it: 0 unless borrowed
};

}  // namespace arbolith

#endif
