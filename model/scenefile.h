// The scene file "Plant.inc": a POV-Ray include that declares the union
// `Plant`, one cylinder per drawn segment.
#ifndef ARBOLITH_MODEL_SCENEFILE_H
#define ARBOLITH_MODEL_SCENEFILE_H

#include <cstddef>

#include "model/numtext.h"
#include "model/numtext_memo.h"
#include "model/sink.h"

namespace arbolith {

class Console;

constexpr const char* kSceneFileName = "Plant.inc";

// A text-mode output stream: every line feed is stored as CR LF, and text
// reaches the sink in blocks of 512 characters, counted before the CR is
// added, and once more at the close. After a failed open or a refused write
// every later write does nothing.
class SceneFile {
 public:
  static constexpr std::size_t kBlock = 512;  // characters per write, before CR insertion

  // Opens (creating or emptying) the named file for reading and writing.
  explicit SceneFile(const char* name = kSceneFileName);
  // Writes to a sink the caller owns and keeps alive; for tests.
  explicit SceneFile(ByteSink* sink);
  ~SceneFile();
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;

  bool failed() const { return failed_; }
  void clear() { failed_ = false; }
  // True when the file was opened and no write was refused.
  bool complete() const { return opened_ && !lost_; }

  void write(const char* text, std::size_t n);
  void write(const char* text);
  // One cylinder record; the caller guarantees nothing else is pending.
  void writerecord(float x, float y, float z, float x2, float y2, float z2, float radius);
  void close();

 private:
  bool writable();  // false, and failed from then on, when the write is refused
  void flush(std::size_t bytes);
  void putchar(char c);

  int fd_ = -1;               // the open file, or -1
  FdSink fdsink_{-1};         // writes to fd_
  ByteSink* sink_ = nullptr;  // where blocks go; null when nothing is open
  bool opened_ = false;       // the open succeeded (or a test sink was given)
  bool failed_ = false;       // writes are refused
  bool lost_ = false;         // some text never reached the sink
  std::size_t chars_ = 0;     // characters in buf_, CRs not counted; < kBlock between writes
  std::size_t bytes_ = 0;     // bytes in buf_, CRs counted
  NumberTextMemo memo_;       // texts of recent values
  // Room for a block whose every character is a line feed, one record of
  // seven longest texts, and the memo's fixed-size copy past the last one;
  // zeroed, since the memo copies whole text slots out of it.
  char buf_[2 * kBlock + 28 + 7 * kMaxNumberText + NumberTextMemo::kText] = {};
};

// The three moments of the file that the turtle drives.
void writeheader(SceneFile& file, Console& console);
void writecylinder(SceneFile& file, float x, float y, float z, float x2, float y2, float z2,
                   float radius);
void writefooter(SceneFile& file);

}  // namespace arbolith

#endif
