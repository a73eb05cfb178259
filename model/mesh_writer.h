// A mesh file of the plant (model/cylinder.h says what each segment
// becomes), fed segment by segment by whoever has them: the turtle as it
// draws, or a caller reading them back from a scene file.
#ifndef ARBOLITH_MODEL_MESH_WRITER_H
#define ARBOLITH_MODEL_MESH_WRITER_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/byte_batch.h"
#include "model/cylinder.h"
#include "model/former_crew.h"
#include "model/number_text_memo.h"
#include "model/turtle.h"
#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

// The most segments a writer is told to expect for a forecast of segments
// (which may be infinite or beyond any count): every face gives the same,
// so that their files are the same bytes.
inline std::uint64_t MostSegments(double segments) {
  return segments >= 1.8e19 || !(segments >= 0) ? ~std::uint64_t{0}
                                                 : static_cast<std::uint64_t>(segments);
}

// Threads a mesh writer may start beside the drawing, where the system
// has them; without them it forms and writes everything in place.
struct MeshThreads {
  unsigned formers = 0;  // to form the file's bytes, chunk by chunk, up to kMostFormers
  bool writer = false;   // to write its batches
  // A write's bytes (ByteBatch::kRoom to ByteBatch::kBytes): less where the
  // file shares the run's memory with other outputs.
  std::size_t batch = ByteBatch::kBytes;
  // Kept segments formed in place before the formers start, so that a
  // small plant pays for no thread.
  std::uint64_t crew_after = 0;
};

class MeshWriter : public SegmentSink {
 public:
  virtual ~MeshWriter();
  MeshWriter(const MeshWriter&) = delete;
  MeshWriter& operator=(const MeshWriter&) = delete;

  // False when its buffer was refused: nothing can be written.
  bool Ready() const { return batch_.Ready(); }
  // Before any segment. False when its buffer was refused or its first
  // write failed: the file then cannot be whole.
  virtual bool Begin() = 0;
  // On the drawing thread, in drawing order.
  void PutSegment(const Point& start, const Point& end, float radius) final;
  // After the last segment: the rest of the file, then the sink is closed.
  // True when every byte reached the sink and the file is whole.
  virtual bool Finish() = 0;
  // Before Finish(), when the plant is not whole (its growth ran short of
  // memory): a file that only its end makes readable (a .glb's head) is
  // finished without it, so that no tool takes a part of the plant for
  // the plant; an .obj keeps its whole lines, as a cut one does.
  void Abandon() { abandoned_ = true; }

  // True while its bytes can still reach the file; it may lag by the
  // segments put last, and the chunks a crew is forming. Asked on any thread.
  bool Taking() const {
    return taking_.load(std::memory_order_relaxed) && !crew_.Stopped();
  }

  std::uint64_t Kept() const { return kept_; }
  // Segments no mesh can hold (model/cylinder.h), left out of the file.
  std::uint64_t LeftOut() const { return leftout_; }
  // True once more segments came than the writer was told to expect: the
  // file has no room for them and is not finished as a valid one.
  bool Outgrown() const { return over_; }
  unsigned Sides() const { return sides_; }
  double Scale() const { return rings_.Shape().Scale(); }

 protected:
  // chunk: segments a crew thread forms at a time, each one's bytes at
  // most kFormRoom / chunk on the average.
  MeshWriter(const CylinderShape& shape, ByteSink& sink, Memory& memory, MeshThreads threads,
             unsigned chunk);

 public:
  static constexpr unsigned kMostFormers = 3;

 protected:
  // Bytes one crew thread forms a chunk into, and past them the room of
  // the segment that crosses that mark, which the chunk's last one may.
  static constexpr std::size_t kFormRoom = 512 * 1024;
  static constexpr std::size_t kFormSlack = 4 * ByteBatch::kRoom;

  struct Segment {
    Point start;
    Point end;
    float radius;
  };
  // What one crew thread forms a chunk with, and what it formed.
  struct Former {
    explicit Former(const CylinderShape& shape) : rings(shape) {}
    NumberTextMemo memo;  // texts of this thread's recent values
    RingMemo rings;       // its recent rings
    char* text;           // kFormRoom + kFormSlack bytes
    std::size_t used;     // bytes of text formed
    std::size_t formed;   // segments of the chunk formed; the rest in turn
  };

  // In place, on the drawing thread: one segment, whether a mesh can hold
  // it or not, counted in kept_ or leftout_.
  virtual void PutInPlace(const Point& start, const Point& end, float radius) = 0;
  // On a crew thread, not in turn: as many as fit of the chunk's segments,
  // every one of which a mesh holds, the first the file's kept segment
  // number first, into f. Touches nothing of the writer but what it only
  // reads. A writer that never asks for formers needs neither.
  virtual void FormChunk(Former&, const Segment*, std::size_t, std::uint64_t) const {}
  // In turn, every earlier chunk's bytes in the batch: f's bytes into the
  // file, then those of the segments f did not form.
  virtual void TakeChunk(Former&, const Segment*, std::size_t, std::uint64_t) {}
  // Waits for the crew's last chunk and ends it; Finish() starts with it.
  void EndCrew();
  // Ends the crew, and forms every later segment in place: for text whose
  // place in the file the chunks cannot know (the book turtle's shapes).
  void InPlaceFromNow() {
    EndCrew();
    tried_ = true;
  }

  ByteBatch batch_;
  Memory& memory_;
  RingMemo rings_;  // in place, or in turn
  std::uint64_t kept_ = 0;
  std::uint64_t leftout_ = 0;
  // The kept segments the file has room for; more are not taken, and set over_.
  std::uint64_t most_kept_ = ~std::uint64_t{0};
  bool over_ = false;
  bool abandoned_ = false;  // Abandon() was called
  unsigned sides_;

 private:
  // A chunk handed over: the first segment's kept number, then segments.
  struct ChunkHead {
    std::uint64_t first;
  };
  void StartCrew();
  void HandChunk();
  static void Work(void* writer, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn);

  unsigned formers_wanted_;
  std::uint64_t crew_after_;  // kept segments formed in place before StartCrew()
  unsigned chunk_;            // segments a chunk
  bool tried_ = false;        // StartCrew() was called
  // Forms the chunks once started; not started: in place. Stopped in turn
  // once the batch refused a write, so that later chunks are not formed
  // for nothing.
  FormerCrew<Former> crew_;
  unsigned count_ = 0;        // segments in its chunk being filled
  std::uint64_t handed_ = 0;  // kept segments in the chunks handed over
  // Cleared on the drawing thread once the batch refused a write in place.
  std::atomic<bool> taking_{true};
};

}  // namespace arbolith

#endif
