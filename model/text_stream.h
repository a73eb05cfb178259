// A text-mode output stream: every line feed is stored as CR LF, and text
// reaches the sink in whole blocks of 512 characters, counted before the CR
// is added, many blocks a write, and the rest at the close.
#ifndef ARBOLITH_MODEL_TEXT_STREAM_H
#define ARBOLITH_MODEL_TEXT_STREAM_H

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "model/writer_thread.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class TextStream {
 public:
  static constexpr std::size_t kBlock = 512;  // characters per block, before CR insertion

  enum class Status {
    kOpen,     // every block so far reached the sink
    kNoFile,   // there was no sink: every write is refused
    kRefused,  // the sink refused a block: that text and all later text is lost
    kClosed,   // closed after every byte reached the sink
  };

  // Who writes the batches to the sink.
  enum class Writes {
    kInPlace,    // the caller's thread, between two lines
    kAlongside,  // a thread of their own, where one can be had (else in place)
  };

  // Its first buffer comes from the heap, once: on the stack it would be
  // some 66 KB of a stack a tight limit may not have. Without a sink until
  // Attach() gives it one. The later, larger buffers (a writer thread's, or
  // the one to write in place from) come from memory; batch: their write's
  // bytes (at least 1).
  explicit TextStream(Writes writes = Writes::kInPlace, Memory& memory = HeapMemory(),
                      std::size_t batch = kBatchBytes);
  // Writes to a sink the caller keeps alive; null when the file did not open.
  explicit TextStream(ByteSink* sink, Writes writes = Writes::kInPlace,
                      Memory& memory = HeapMemory(), std::size_t batch = kBatchBytes)
      : TextStream(writes, memory, batch) {
    Attach(sink);
  }
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // False when the first buffer was refused: nothing can then be written.
  bool Ready() const { return first_ != nullptr; }
  // The sink, null when the file did not open; before anything is written.
  void Attach(ByteSink* sink) {
    sink_ = sink;
    status_ = sink != nullptr && Ready() ? Status::kOpen : Status::kNoFile;
  }

  Status GetStatus() const { return status_; }
  // True while text can still reach the sink.
  bool Writing() const { return status_ == Status::kOpen; }
  // True once closed with every byte kept.
  bool Complete() const { return status_ == Status::kClosed; }
  // Bytes the sink has taken so far.
  unsigned long long Sent() const;
  // Bytes written so far, CRs counted: those the sink has taken and those
  // still in the buffer. Without a writer thread (the page never starts
  // one) that is every byte written; with one, a batch it holds counts
  // once the sink has it.
  unsigned long long Written() const { return Sent() + bytes_; }
  // Bytes of whole blocks so far, CRs counted: sent, handed to the writer
  // thread or waiting in a batch; it reaches kFirstBatch as the first batch
  // fills and the larger buffers or the writer thread are asked for.
  unsigned long long Whole() const { return handed_ + start_; }

  // Text that may hold line feeds; nothing once the stream is not writing.
  void Write(const char* text, std::size_t n);
  void Write(const char* text);
  // A line formed in place: the caller writes up to kLineRoom bytes, none
  // of them a line feed, from LineStart(), and passes their end to EndLine,
  // which adds the line end. Nothing else may be written in between. The
  // room is initialised, so a caller may copy fixed-size chunks into it.
  static constexpr std::size_t kLineRoom = kBlock;
  char* LineStart() {
    if (bytes_ + kLineRoom > clean_) Clean();
    return buf_ + bytes_;
  }
  void EndLine(char* end);
  // Sends what is buffered and closes the sink; later writes do nothing.
  void Close();

  // Whole blocks wait until a batch of them is ready, which goes out in one
  // write: the same bytes, in the same order, as one write per block, but
  // the kernel is entered once a batch instead of once every 512
  // characters, and the program's work is no longer cut into by it. The
  // first batch, with the header, waits in the stream's own buffer, so that a
  // small plant needs no more; the later ones are larger, in the writer
  // thread's buffers or one of the stream's own, since a larger write costs
  // the kernel less a byte (this size served best: see docs/performance.md;
  // the run's plan may ask for another, to measure it again).
  static constexpr std::size_t kFirstBatch = 64 * 1024;
  static constexpr std::size_t kBatchBytes = 512 * 1024;

 private:
  // The most bytes one block can take: every character a line feed.
  static constexpr std::size_t kMostBlock = 2 * kBlock;
  // Past a batch's bytes, a buffer holds one block being formed whose
  // every character may be a line feed, and one line formed in place past it.
  static constexpr std::size_t kSlack = kMostBlock + kLineRoom + 2;

  void Append(const char* text, std::size_t n);  // no line feeds in text
  void LineFeed();
  // The block being formed is whole up to `end`; the next one starts there.
  void Cut(std::size_t end);
  // The whole blocks to the sink, in one batch; the block being formed
  // moves to the front of the buffer the next batch is formed in.
  void Send();
  // Initialises the line room. The first buffer is cleared only as far as
  // lines reach, so that a small plant does not fault in all of it; the
  // later ones are initialised when they are first used.
  void Clean();
  // Once the first batch is full: starts the writer thread when it is
  // wanted, or else asks for the larger buffer to write in place from.
  // Either stays null when refused; the first buffer then serves on.
  void Grow();
  // Waits for the writer thread's last write and ends it.
  void FinishWriter();

  ByteSink* sink_ = nullptr;
  Status status_ = Status::kNoFile;
  bool alongside_;                 // a writer thread may be started
  Memory& memory_;                 // for the writer thread's buffers
  std::size_t batch_;              // a later batch's bytes
  WriterThread writer_;            // writes the batches, once started; not started: in place
  char* wide_ = nullptr;           // in place, the buffer of the later batches, from memory_
  bool grown_ = false;             // Grow() was called
  unsigned long long sent_ = 0;    // bytes the sink took, in place or by a finished writer
  unsigned long long handed_ = 0;  // bytes of the batches Send() passed on
  // Invariant between calls: start_ < limit_, chars_ < kBlock.
  std::size_t chars_ = 0;  // characters in the block being formed, CRs not counted
  std::size_t start_ = 0;  // where the block being formed starts in buf_: whole blocks before it
  std::size_t bytes_ = 0;  // end of the text in buf_, CRs counted
  std::size_t clean_ = 0;  // buf_ is initialised below this
  std::size_t limit_ = kFirstBatch;  // the batch size of buf_
  // kFirstBatch + kSlack bytes, initialised below clean_ while it is buf_;
  // or null.
  MallocBlock first_;
  char* buf_ = nullptr;  // the buffer being formed: first_'s, wide_ or one of the writer's
};

}  // namespace arbolith

#endif
