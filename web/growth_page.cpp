#include "web/growth_page.h"

#include <cmath>
#include <memory>

#include "driver/grower/echo.h"
#include "driver/grower/growth.h"
#include "driver/grower/forecast.h"
#include "driver/grower/growth_watch.h"
#include "model/glb_writer.h"
#include "model/obj_writer.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"

namespace arbolith {
namespace {

// The echo, appended to a text.
class TextEcho final : public Echo {
 public:
  // buffer: Echo::kRoom bytes that outlive the echo.
  TextEcho(char* buffer, std::string& text) : Echo(buffer), text_(text) {}
  ~TextEcho() { Flush(); }

 private:
  void Send(const char* bytes, std::size_t n) override { text_.append(bytes, n); }

  std::string& text_;
};

// Every segment to the scene file, and a copy of the first ones to the
// view with the box around them all.
class Tap final : public SegmentSink {
 public:
  Tap(SegmentSink& file, PageGrowth& out, std::size_t keep) : file_(file), out_(out), keep_(keep) {
    out_.segments.reserve(keep_);
  }
  void PutSegment(const Point& start, const Point& end, float radius) override {
    file_.PutSegment(start, end, radius);
    ++out_.drawn;
    if (out_.segments.size() < keep_) out_.segments.push_back({start, end, radius});
    Widen(start, radius);
    Widen(end, radius);
  }

 private:
  void Widen(const Point& p, float radius) {
    const float r = std::fabs(radius);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(r)) {
      return;
    }
    if (out_.lo.x > out_.hi.x) {  // the first one
      out_.lo = out_.hi = p;
    }
    out_.lo = {std::fmin(out_.lo.x, p.x - r), std::fmin(out_.lo.y, p.y - r),
               std::fmin(out_.lo.z, p.z - r)};
    out_.hi = {std::fmax(out_.hi.x, p.x + r), std::fmax(out_.hi.y, p.y + r),
               std::fmax(out_.hi.z, p.z + r)};
  }

  SegmentSink& file_;
  PageGrowth& out_;
  std::size_t keep_;  // segments the view is given at most
};

// Passes the count on, and ends the growth at the limit.
class Limit final : public GrowthWatch {
 public:
  Limit(const TextStream& stream, std::uint64_t limit, PageWatch* watch)
      : stream_(stream), limit_(limit), watch_(watch) {}
  bool Proceed(std::uint64_t drawn) override {
    if (watch_ != nullptr) watch_->Progress(drawn, stream_.Written());
    stopped_ = drawn >= limit_;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  const TextStream& stream_;
  std::uint64_t limit_;  // segments after which to stop
  PageWatch* watch_;
  bool stopped_ = false;  // the growth was told to stop
};

// The echo of an export, which nobody reads.
class NoEcho final : public Echo {
 public:
  explicit NoEcho(char* buffer) : Echo(buffer) {}

 private:
  void Send(const char*, std::size_t) override {}
};

// Counts the segments, and ends the growth at the limit.
class MeshLimit final : public GrowthWatch {
 public:
  MeshLimit(std::uint64_t limit, PageWatch* watch) : limit_(limit), watch_(watch) {}
  bool Proceed(std::uint64_t drawn) override {
    if (watch_ != nullptr) watch_->Progress(drawn, 0);
    stopped_ = drawn >= limit_;
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  std::uint64_t limit_;
  PageWatch* watch_;
  bool stopped_ = false;
};

// Counts what reaches the writer.
class Counter final : public SegmentSink {
 public:
  explicit Counter(SegmentSink& sink) : sink_(sink) {}
  void PutSegment(const Point& start, const Point& end, float radius) override {
    ++drawn;
    sink_.PutSegment(start, end, radius);
  }
  std::uint64_t drawn = 0;

 private:
  SegmentSink& sink_;
};

}  // namespace

PageMesh ExportForPage(Answers& answers, MeshFormat format, ByteSink& file, std::uint64_t limit,
                       PageWatch* watch) {
  PageMesh out;
  // The size the console foresees for the same answers: the same sides
  // and the same room for the .glb's description.
  const std::uint64_t most = MostSegments(Foresee(answers.seed, answers.depth).segments);
  std::unique_ptr<MeshWriter> writer;
  if (format == MeshFormat::kGlb) {
    writer = std::make_unique<GlbWriter>(file, most);
  } else {
    writer = std::make_unique<ObjWriter>(file, most, PageObjOptions());
  }
  if (!writer->Ready() || !writer->Begin()) {
    out.starved = !writer->Ready();
    writer->Finish();
    return out;
  }
  Counter counter(*writer);
  Turtle turtle(counter);
  const auto echo_buffer = std::make_unique<char[]>(Echo::kRoom);
  NoEcho echo(echo_buffer.get());
  MeshLimit watch_limit(limit, watch);
  out.starved = Grow(echo, answers.seed, answers.depth, turtle, HeapMemory(), &watch_limit) !=
                Grown::kWhole;
  out.stopped = watch_limit.Stopped();
  if (out.starved) writer->Abandon();  // a part of the plant is never offered as a .glb of it
  out.whole = writer->Finish() && !out.starved;
  out.drawn = counter.drawn;
  out.kept = writer->Kept();
  out.left_out = writer->LeftOut();
  return out;
}

PageGrowth GrowForPage(Answers& answers, ByteSink& file, std::size_t keep, std::uint64_t limit,
                       PageWatch* watch) {
  PageGrowth out;
  // The scene writer (some 9 KB) and the echo's 64 KiB on the heap, as the
  // console's are: the worker's stack is small. The stream with them, so
  // that the writer's reference to it outlives no part of the growth.
  const auto stream = std::make_unique<TextStream>(&file);
  if (!stream->Ready()) {
    out.starved = true;
    return out;
  }
  const auto scene = std::make_unique<SceneWriter>(*stream);
  Tap tap(*scene, out, keep);
  Turtle turtle(tap);
  const auto echo_buffer = std::make_unique<char[]>(Echo::kRoom);
  TextEcho echo(echo_buffer.get(), out.echo);

  // The order of the console program: the header is written before the
  // dialogue, the growth after the depth answer, the brace at the end.
  scene->Begin();
  Limit watch_limit(*stream, limit, watch);
  out.starved = Grow(echo, answers.seed, answers.depth, turtle, HeapMemory(), &watch_limit) ==
                Grown::kStarved;
  echo.Flush();
  out.stopped = watch_limit.Stopped();
  scene->Finish();
  out.file_complete = stream->Complete();
  return out;
}

}  // namespace arbolith
