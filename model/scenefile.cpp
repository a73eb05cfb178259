#include "model/scenefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "driver/console.h"

namespace arbolith {

SceneFile::SceneFile(const char* name) {
  fd_ = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failed_ = true;
    return;
  }
  fdsink_ = FdSink(fd_);
  sink_ = &fdsink_;
  opened_ = true;
}

SceneFile::SceneFile(ByteSink* sink) : sink_(sink), opened_(sink != nullptr), failed_(!opened_) {}

SceneFile::~SceneFile() { close(); }

void SceneFile::flush(std::size_t bytes) {
  if (bytes == 0) return;
  if (!sink_->put(buf_, bytes)) {
    failed_ = true;
    lost_ = true;
  }
}

void SceneFile::putchar(char c) {
  if (c == '\n') buf_[bytes_++] = '\r';
  buf_[bytes_++] = c;
  if (++chars_ == kBlock) {
    flush(bytes_);
    chars_ = 0;
    bytes_ = 0;
  }
}

bool SceneFile::writable() {
  if (failed_) return false;
  if (sink_ == nullptr) {  // no file is open: the write is refused
    failed_ = true;
    return false;
  }
  return true;
}

void SceneFile::write(const char* text, std::size_t n) {
  if (!writable()) return;
  for (std::size_t i = 0; i < n && !failed_; ++i) putchar(text[i]);
}

void SceneFile::write(const char* text) { write(text, std::strlen(text)); }

void SceneFile::writerecord(float x, float y, float z, float x2, float y2, float z2, float radius) {
  if (!writable()) return;
  // The record goes straight into the buffer; its only line feed is its
  // last character, so up to there characters and bytes advance together.
  char* const start = buf_ + bytes_;
  char* p = start;
  std::memcpy(p, "   cylinder { <", 15);
  p = memo_.write(p + 15, x);
  *p++ = ',';
  p = memo_.write(p, y);
  *p++ = ',';
  p = memo_.write(p, z);
  std::memcpy(p, ">,<", 3);
  p = memo_.write(p + 3, x2);
  *p++ = ',';
  p = memo_.write(p, y2);
  *p++ = ',';
  p = memo_.write(p, z2);
  std::memcpy(p, ">, ", 3);
  p = memo_.write(p + 3, radius);
  std::memcpy(p, "}\r\n", 3);
  p += 3;

  const std::size_t record_bytes = static_cast<std::size_t>(p - start);
  bytes_ += record_bytes;
  chars_ += record_bytes - 1;  // the CR is not a character of the text
  if (chars_ < kBlock) return;

  // The block ends inside this record. Its first kBlock characters go out
  // now; the rest moves to the front. Characters past the block are plain
  // ones followed by the line feed, whose CR travels with it.
  const std::size_t over = chars_ - kBlock;
  const std::size_t tail = over == 0 ? 0 : over + 1;
  flush(bytes_ - tail);
  std::memmove(buf_, buf_ + bytes_ - tail, tail);
  bytes_ = tail;
  chars_ = over;
}

void SceneFile::close() {
  if (sink_ != nullptr && !failed_) flush(bytes_);
  chars_ = 0;
  bytes_ = 0;
  sink_ = nullptr;
  if (fd_ >= 0) {
    if (::close(fd_) != 0) lost_ = true;
    fd_ = -1;
  }
}

void writeheader(SceneFile& file, Console& console) {
  if (file.failed()) console.write("ERROR: could not open file.");
  file.clear();
  file.write("// created by Tollmer's POV Arbolith");
  file.write("\n\n\n\n");
  file.write("#declare Plant =           //The actual L-System");
  file.write("\n");
  file.write(" union {");
  file.write("\n");
}

void writecylinder(SceneFile& file, float x, float y, float z, float x2, float y2, float z2,
                   float radius) {
  file.writerecord(x, y, z, x2, y2, z2, radius);
}

void writefooter(SceneFile& file) {
  file.write("}");
  file.close();
}

}  // namespace arbolith
