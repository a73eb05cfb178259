#include "model/mesh_writer.h"

#include <cstring>
#include <new>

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
  if (crew_ == nullptr) {
    if (!batch_.Good()) taking_.store(false, std::memory_order_relaxed);
    if (tried_ || kept_ < crew_after_ || formers_wanted_ == 0) {
      PutInPlace(start, end, radius);
      return;
    }
    StartCrew();
    if (crew_ == nullptr) {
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
  Segment* const segments = reinterpret_cast<Segment*>(handing_ + sizeof(ChunkHead));
  segments[count_++] = Segment{start, end, radius};
  ++kept_;
  if (count_ == chunk_) HandChunk();
}

void MeshWriter::StartCrew() {
  tried_ = true;
  if (!batch_.Good()) return;  // nothing more reaches the file: no thread for it
  void* const at = memory_.Allocate(formers_wanted_ * sizeof(Former));
  if (at == nullptr) return;
  formers_ = static_cast<Former*>(at);
  for (unsigned i = 0; i < formers_wanted_; ++i) {
    Former* const f = new (&formers_[i]) Former(rings_.Shape());
    f->text = static_cast<char*>(memory_.Allocate(kFormRoom + kFormSlack));
    formers_count_ = i + 1;
    if (f->text == nullptr) break;
    // Initialised once: the memo's copies may move bytes past a text's end.
    std::memset(f->text, 0, kFormRoom + kFormSlack);
  }
  if (formers_[formers_count_ - 1].text != nullptr) {
    crew_ = Crew::Start(formers_count_, sizeof(ChunkHead) + chunk_ * sizeof(Segment), memory_,
                        Work, this, "arbolith-mesh");
  }
  if (crew_ == nullptr) {
    EndCrew();
    return;
  }
  handing_ = crew_->Take();
  count_ = 0;
  handed_ = kept_;
}

void MeshWriter::HandChunk() {
  ChunkHead head{handed_};
  std::memcpy(handing_, &head, sizeof head);
  crew_->Give(handing_, sizeof(ChunkHead) + count_ * sizeof(Segment));
  handed_ += count_;
  count_ = 0;
  handing_ = crew_->Take();
}

void MeshWriter::Work(void* writer, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn) {
  MeshWriter* const w = static_cast<MeshWriter*>(writer);
  Former& f = w->formers_[worker];
  ChunkHead head;
  std::memcpy(&head, bytes, sizeof head);
  const Segment* const segments = reinterpret_cast<const Segment*>(bytes + sizeof(ChunkHead));
  const std::size_t count = (n - sizeof(ChunkHead)) / sizeof(Segment);
  f.used = 0;
  f.formed = 0;
  if (w->stopped_.load(std::memory_order_relaxed)) return;
  w->FormChunk(f, segments, count, head.first);
  turn.Await();
  if (w->stopped_.load(std::memory_order_relaxed)) return;
  w->TakeChunk(f, segments, count, head.first);
  if (!w->batch_.Good()) w->stopped_.store(true, std::memory_order_relaxed);
}

void MeshWriter::EndCrew() {
  if (crew_ != nullptr) {
    if (count_ > 0) {
      ChunkHead head{handed_};
      std::memcpy(handing_, &head, sizeof head);
      crew_->Give(handing_, sizeof(ChunkHead) + count_ * sizeof(Segment));
      handed_ += count_;
      count_ = 0;
    }
    handing_ = nullptr;  // the crew frees its buffers, this one too
    Crew::Finish(crew_);
    crew_ = nullptr;
  }
  for (unsigned i = 0; i < formers_count_; ++i) {
    memory_.Release(formers_[i].text);
    formers_[i].~Former();
  }
  formers_count_ = 0;
  memory_.Release(formers_);
  formers_ = nullptr;
}

}  // namespace arbolith
