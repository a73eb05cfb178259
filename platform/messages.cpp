// What every system's seam does alike, on top of its WriteSome: whole
// writes, standard error, and the output file's writes and its one
// complaint.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/bytes.h"
#include "platform/descriptor.h"
#include "platform/system.h"

namespace arbolith {
namespace {

void WriteError(const char* text, std::size_t n) {
  const int saved = errno;  // the caller may still want to read it
  WriteUnlessStopped(2, text, n);
  errno = saved;
}

// The writer thread, a crew's and the drawing's may each meet a refusal
// at the same moment (one full disk under several files), while the main
// thread shows the progress line: each leaves standard error whole.
std::mutex& OneAtATime() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t n) {
  // WriteSome already retries interrupted writes and waits while a
  // non-blocking descriptor is full: 0 is a refusal.
  return TakeAll([fd](const char* b, std::size_t k) { return WriteSome(fd, b, k); }, bytes, n);
}

void Complain(const char* text) {
  static const char kName[] = "arbolith: ";
  const std::lock_guard<std::mutex> hold(OneAtATime());
  WriteError(kName, sizeof kName - 1);
  WriteError(text, std::strlen(text));
  WriteError("\n", 1);
}

void ShowOnError(const char* text, std::size_t n) {
  const std::lock_guard<std::mutex> hold(OneAtATime());
  WriteError(text, n);
}

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

bool DescriptorSink::Put(const char* bytes, std::size_t n) {
  return WriteUnlessStopped(fd_, bytes, n);
}

OutputFile::OutputFile(int fd, const char* name) : name_(name), fd_(fd), owned_(false) {
  unsigned long long at = 0;
  regular_ = RegularAt(fd, &at);
  base_ = at;
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Put(const char* bytes, std::size_t n) {
  if (fd_ < 0) return false;
  return TakeAll([this](const char* b, std::size_t k) { return PutSome(b, k); }, bytes, n);
}

std::size_t OutputFile::PutSome(const char* bytes, std::size_t n) {
  if (fd_ < 0 || ended_) return 0;
  const std::size_t done = WriteSome(fd_, bytes, n);
  if (done == 0) {
    TellError(errno);
    End();
  } else {
    Took(bytes, done);
  }
  return done;
}

void OutputFile::Took(const char* bytes, std::size_t n) {
  if (ending_ != nullptr) {
    // From the end back: a line is some 120 bytes, so little is looked at.
    std::size_t last = n;
    while (last > 0 && bytes[last - 1] != '\n') --last;
    if (last > 0) {
      std::size_t before = last - 1;
      while (before > 0 && bytes[before - 1] != '\n') --before;
      line_before_ = before > 0 ? taken_ + before : last_line_;
      last_line_ = taken_ + last;
    }
  }
  taken_ += n;
}

void OutputFile::End() {
  if (ending_ == nullptr || !regular_ || ended_) return;
  ended_ = true;
  const int error = errno;  // the refusal's, for the caller
  const std::size_t n = std::strlen(ending_);
  // On a full disk the cut line's block has room for the ending; under a
  // size limit the cut line's bytes do. Neither holds where the refused
  // write began on a line end: the line before it makes the room.
  for (const unsigned long long at : {last_line_, line_before_}) {
    if (at < keep_ || at == 0) break;
    if (!CutAt(fd_, base_ + at)) break;
    if (WriteAll(fd_, ending_, n)) break;
    if (at == line_before_) break;
  }
  errno = error;
}

bool OutputFile::Rewrite(unsigned long long offset, const char* bytes, std::size_t n) {
  if (fd_ < 0 || !regular_) return false;
  if (WriteAllAt(fd_, base_ + offset, bytes, n)) return true;
  TellError(errno);
  return false;
}

void OutputFile::TellError(int error) {
  // A FIFO without a reader refuses a non-blocking open with ENXIO, whose
  // text alone would puzzle.
  const char* reason =
      error == ENXIO ? "No such device or address (a FIFO with no reader?)" : std::strerror(error);
  Tell(": ", reason);
}

void OutputFile::Refuse(const char* why) {
  Tell(why, "");
  Close();  // told already: a failing close adds nothing
}

void OutputFile::Tell(const char* between, const char* text) {
  if (told_) return;
  told_ = true;
  const std::size_t room = 4096;
  char line[room];
  std::size_t n = 0;
  for (const char* part : {name_, between, text}) {
    const std::size_t k = std::min(std::strlen(part), room - 1 - n);
    std::memcpy(line + n, part, k);
    n += k;
  }
  line[n] = '\0';
  Complain(line);
}

}  // namespace arbolith
