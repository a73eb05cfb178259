#include "model/mesh_writer.h"

#include <cstring>

namespace arbolith {

MeshWriter::MeshWriter(const CylinderShape& shape, ByteSink& sink, Memory& memory,
                       MeshThreads threads, unsigned chunk)
    : batch_(sink, memory, threads.writer, threads.batch),
      memory_(memory),
      rings_(shape),
      sides_(shape.Sides()),
      formers_wanted_(threads.formers < kMostFormers ? threads.formers : kMostFormers),
      crew_after_(threads.crew_after),
      chunk_(chunk) {}

// Every writer ends the crew in its own destructor, while the chunks'
// work can still reach it; here only what is left of a crew never started.
MeshWriter::~MeshWriter() { EndCrew(); }

void MeshWriter::PutSegment(const Point& start, const Point& end, float radius) {
  if (!crew_.Started()) {
    if (!batch_.Good()) taking_.store(false, std::memory_order_relaxed);
    if (tried_ || kept_ < crew_after_ || formers_wanted_ == 0) {
      PutInPlace(start, end, radius);
      return;
    }
    StartCrew();
    if (!crew_.Started()) {
      PutInPlace(start, end, radius);
      return;
    }
  }
  // Decided here, as the formers would, so that every chunk knows where
  // its first segment lies in the file before the chunks before it are done.
  if (!CylinderHolds(start, end, radius, rings_.Shape())) {
    ++leftout_;
    return;
  }
  if (kept_ == most_kept_) {
    over_ = true;
    return;
  }
  Segment* const segments = reinterpret_cast<Segment*>(crew_.Chunk() + sizeof(ChunkHead));
  segments[count_++] = Segment{start, end, radius};
  ++kept_;
  if (count_ == chunk_) HandChunk();
}

void MeshWriter::StartCrew() {
  tried_ = true;
  if (!batch_.Good()) return;  // nothing more reaches the file: no thread for it
  // One chunk being filled, one waiting, one being formed by each former.
  if (!crew_.Start(formers_wanted_, formers_wanted_ + 2,
                   sizeof(ChunkHead) + chunk_ * sizeof(Segment), kFormRoom + kFormSlack, memory_,
                   Work, this, "arbolith-mesh", rings_.Shape())) {
    return;
  }
  // Initialised once: the memo's copies may move bytes past a text's end.
  for (unsigned i = 0; i < crew_.Formers(); ++i) {
    std::memset(crew_[i].text, 0, kFormRoom + kFormSlack);
  }
  count_ = 0;
  handed_ = kept_;
}

void MeshWriter::HandChunk() {
  ChunkHead head{handed_};
  std::memcpy(crew_.Chunk(), &head, sizeof head);
  crew_.HandOver(sizeof(ChunkHead) + count_ * sizeof(Segment));
  handed_ += count_;
  count_ = 0;
}

void MeshWriter::Work(void* writer, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn) {
  MeshWriter* const w = static_cast<MeshWriter*>(writer);
  Former& f = w->crew_[worker];
  ChunkHead head;
  std::memcpy(&head, bytes, sizeof head);
  const Segment* const segments = reinterpret_cast<const Segment*>(bytes + sizeof(ChunkHead));
  const std::size_t count = (n - sizeof(ChunkHead)) / sizeof(Segment);
  f.used = 0;
  f.formed = 0;
  if (w->crew_.Stopped()) return;
  w->FormChunk(f, segments, count, head.first);
  turn.Await();
  if (w->crew_.Stopped()) return;
  w->TakeChunk(f, segments, count, head.first);
  if (!w->batch_.Good()) w->crew_.Stop();
}

void MeshWriter::EndCrew() {
  if (!crew_.Started()) return;
  std::size_t last = 0;
  if (count_ > 0) {
    ChunkHead head{handed_};
    std::memcpy(crew_.Chunk(), &head, sizeof head);
    last = sizeof(ChunkHead) + count_ * sizeof(Segment);
    handed_ += count_;
    count_ = 0;
  }
  crew_.End(last);
}

}  // namespace arbolith
