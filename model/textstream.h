// A text-mode output stream: every line feed is stored as CR LF, and text
// reaches the sink in blocks of 512 characters, counted before the CR is
// added, and once more at the close.
#ifndef ARBOLITH_MODEL_TEXTSTREAM_H
#define ARBOLITH_MODEL_TEXTSTREAM_H

#include <cstddef>
#include <cstdlib>
#include <memory>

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

  // Its buffer comes from the heap, once: on the stack it would be some
  // 66 KB of a stack a tight limit may not have. Without a sink until
  // attach() gives it one.
  TextStream();
  // Writes to a sink the caller keeps alive; null when the file did not open.
  explicit TextStream(ByteSink* sink) : TextStream() { attach(sink); }
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // False when the buffer was refused: nothing can then be written.
  bool ready() const { return buf_ != nullptr; }
  // The sink, null when the file did not open; before anything is written.
  void attach(ByteSink* sink) {
    sink_ = sink;
    status_ = sink != nullptr && ready() ? Status::kOpen : Status::kNoFile;
  }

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
  char* linestart() {
    if (bytes_ + kLineRoom > clean_) clean();
    return buf_ + bytes_;
  }
  void endline(char* end);
  // Sends what is buffered and closes the sink; later writes do nothing.
  void close();

 private:
  // Whole blocks wait until about 64 KiB of them are ready, and then go out
  // one write each, back to back: the same writes as one at a time, but
  // the program's work is no longer cut into by the kernel's every 512
  // characters, which left the caches and branch predictors cold for both.
  static constexpr std::size_t kBatchBytes = 64 * 1024;
  // Every whole block holds at least kBlock bytes, so a batch has at most
  // this many.
  static constexpr std::size_t kBatchBlocks = kBatchBytes / kBlock;
  // The most bytes one block can take: every character a line feed.
  static constexpr std::size_t kMostBlock = 2 * kBlock;

  void append(const char* text, std::size_t n);  // no line feeds in text
  void linefeed();
  // The block being formed is whole up to `end`; the next one starts there.
  void cut(std::size_t end);
  // The whole blocks to the sink, in order; the block being formed moves to
  // the front.
  void send();
  // Initialises the line room. The buffer is cleared only as far as lines
  // reach, so that a small plant does not fault in all 64 KiB of it.
  void clean();

  // The waiting blocks, one being formed whose every character may be a
  // line feed, and one line formed in place past it.
  static constexpr std::size_t kBufferBytes = kBatchBytes + kMostBlock + kLineRoom + 2;

  ByteSink* sink_ = nullptr;
  Status status_ = Status::kNoFile;
  unsigned long long sent_ = 0;
  // Invariant between calls: start_ < kBatchBytes, whole_ < kBatchBlocks,
  // chars_ < kBlock.
  std::size_t chars_ = 0;                // characters in the block being formed, CRs not counted
  std::size_t start_ = 0;                // where the block being formed starts in buf_
  std::size_t bytes_ = 0;                // end of the text in buf_, CRs counted
  std::size_t whole_ = 0;                // whole blocks waiting at the front of buf_
  std::size_t ends_[kBatchBlocks] = {};  // where each waiting block ends in buf_
  std::size_t clean_ = 0;                // buf_ is initialised below this
  // From malloc, not new: a refused new(nothrow) throws inside before it
  // returns null, and the exception itself may find no memory.
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };
  std::unique_ptr<char, Free> buffer_;  // kBufferBytes, initialised below clean_; or null
  char* buf_ = nullptr;                 // buffer_'s bytes
};

}  // namespace arbolith

#endif
