// A text-mode output stream: every line feed is stored as CR LF, and text
// reaches the sink in blocks of 512 characters, counted before the CR is
// added, and once more at the close.
#ifndef ARBOLITH_MODEL_TEXTSTREAM_H
#define ARBOLITH_MODEL_TEXTSTREAM_H

#include <cstddef>

#include "platform/bytes.h"

namespace arbolith {

class TextStream {
 public:
  static constexpr std::size_t kBlock = 512;  // characters per write, before CR insertion

  enum class Status {
    kOpen,     // every block so far reached the sink
    kNoFile,   // there was no sink: every write is refused
    kRefused,  // the sink refused a block: that text and all later text is lost
    kClosed,   // closed after every byte reached the sink
  };

  // Writes to a sink the caller keeps alive; null when the file did not open.
  explicit TextStream(ByteSink* sink)
      : sink_(sink), status_(sink ? Status::kOpen : Status::kNoFile) {}
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  Status status() const { return status_; }
  // True while text can still reach the sink.
  bool writing() const { return status_ == Status::kOpen; }
  // True once closed with every byte kept.
  bool complete() const { return status_ == Status::kClosed; }
  // Bytes the sink has taken so far.
  unsigned long long sent() const { return sent_; }

  // Text that may hold line feeds; nothing once the stream is not writing.
  void write(const char* text, std::size_t n);
  void write(const char* text);
  // A line formed in place: the caller writes up to kLineRoom bytes, none
  // of them a line feed, from linestart(), and passes their end to endline,
  // which adds the line end. Nothing else may be written in between. The
  // room is initialised, so a caller may copy fixed-size chunks into it.
  static constexpr std::size_t kLineRoom = kBlock;
  char* linestart() { return buf_ + bytes_; }
  void endline(char* end);
  // Sends what is buffered and closes the sink; later writes do nothing.
  void close();

 private:
  void append(const char* text, std::size_t n);  // no line feeds in text
  void linefeed();
  void send();  // the buffer to the sink

  ByteSink* sink_;
  Status status_;
  unsigned long long sent_ = 0;
  std::size_t chars_ = 0;  // characters in buf_, CRs not counted; < kBlock between calls
  std::size_t bytes_ = 0;  // bytes in buf_, CRs counted
  // Room for a block whose every character is a line feed, and one line
  // formed in place past it.
  char buf_[2 * kBlock + kLineRoom + 2] = {};
};

}  // namespace arbolith

#endif
