// The parts every growth of the page is made of: its echo kept as text,
// the tap that hands the view its first segments and the box around them
// all, the watches that pass the count on and end a growth at a limit,
// and the growths of a scene file and of a mesh file that both requests,
// a seed's and an L-system's, are grown through.
#ifndef ARBOLITH_WEB_PAGE_PARTS_H
#define ARBOLITH_WEB_PAGE_PARTS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/grower/echo.h"
#include "driver/grower/growth_watch.h"
#include "model/glb_writer.h"
#include "model/mesh_writer.h"
#include "model/output_formats.h"
#include "model/scene_writer.h"
#include "model/shape_sink.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "web/growth_page.h"

namespace arbolith {
namespace page_parts {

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
// view with the box around them all; with shapes, every colour and
// triangle to them, and the colours and first triangles to the view.
class Tap final : public SegmentSink, public ShapeSink {
 public:
  Tap(SegmentSink& file, PageGrowth& out, std::size_t keep, ShapeSink* shapes = nullptr)
      : file_(file), shapes_(shapes), out_(out), keep_(keep) {
    out_.segments.reserve(keep_);
  }
  void PutSegment(const Point& start, const Point& end, float radius) override {
    file_.PutSegment(start, end, radius);
    ++out_.drawn;
    if (out_.segments.size() < keep_) {
      out_.segments.push_back({start, end, radius});
      if (shapes_ != nullptr) out_.colours.push_back(static_cast<std::uint8_t>(colour_));
    }
    Widen(start, radius);
    Widen(end, radius);
  }
  void PutColour(unsigned colour) override {
    shapes_->PutColour(colour);
    colour_ = colour < kColours ? colour : kColours - 1;
  }
  void PutTriangle(const Point& a, const Point& b, const Point& c) override {
    shapes_->PutTriangle(a, b, c);
    if (out_.triangles.size() < keep_) {
      out_.triangles.push_back({a, b, c, static_cast<float>(colour_)});
    }
    // A polygon's corners are of the plant too: the view frames them.
    Widen(a, 0);
    Widen(b, 0);
    Widen(c, 0);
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
  ShapeSink* shapes_;  // null for a seed's growth, which has none
  PageGrowth& out_;
  std::size_t keep_;     // segments, and triangles, the view is given at most
  unsigned colour_ = 0;  // of the segments and triangles from here on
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

// A growth of the scene file into file, as the console writes it: the
// header (with the book's palette for an L-system), then
// grow(tap, echo, watch), which draws into the tap, echoes into the echo,
// is watched by the watch and says whether memory ran out, then the brace.
// The stream, the scene writer (some 9 KB) and the echo's 64 KiB are on
// the heap, as the console's are: the worker's stack is small. The stream
// is made first, so that the writer's reference to it outlives no part of
// the growth.
template <typename Grow>
PageGrowth GrowScene(ByteSink& file, std::size_t keep, std::uint64_t limit, PageWatch* watch,
                     bool lsystem, Grow grow) {
  PageGrowth out;
  const RunPlan plan = PagePlan(Format::kScene);
  const auto stream = std::make_unique<TextStream>(&file, plan.Writes(), HeapMemory(), plan.batch);
  if (!stream->Ready()) {
    out.starved = true;
    return out;
  }
  const auto scene = std::make_unique<SceneWriter>(*stream, plan.Forms(), HeapMemory(),
                                                   plan.Formers(), plan.formers_after);
  Tap tap(*scene, out, keep, lsystem ? scene.get() : nullptr);
  const auto echo_buffer = std::make_unique<char[]>(Echo::kRoom);
  TextEcho echo(echo_buffer.get(), out.echo);
  scene->Begin(lsystem);
  Limit watch_limit(*stream, limit, watch);
  out.starved = grow(tap, echo, watch_limit);
  echo.Flush();
  out.stopped = watch_limit.Stopped();
  scene->Finish();
  out.file_complete = stream->Complete();
  return out;
}

// A mesh file of format for a plant of at most most segments: the writer
// the console makes for -o (model/output_formats.h), with the page's
// options, grown by grow(segments, shapes, watch), which draws into the
// segments and the shapes (null where the format holds none), is watched
// by the watch and says whether memory ran out. Stopped at limit as a
// scene growth is, so that the mesh of a stopped plant holds the very
// segments of its scene file.
template <typename Grow>
PageMesh ExportMesh(Format format, ByteSink& file, std::uint64_t most, std::uint64_t limit,
                    PageWatch* watch, Grow grow, bool shaped = false,
                    std::uint64_t triangles = 0) {
  PageMesh out;
  const MeshWriterHandle writer =
      MakeMeshWriter(format, file, most, PageMeshOptions(), HeapMemory(), PagePlan(format).mesh);
  // shaped: the book turtle's shapes may come, at most triangles of them;
  // a .glb then takes their layout, as the console's does.
  const bool glb_shaped = shaped && format == Format::kGlb;
  bool ready = writer != nullptr && writer->Ready();
  if (ready && glb_shaped) ready = static_cast<GlbWriter&>(*writer).ExpectShapes(triangles);
  if (!ready || !writer->Begin()) {
    out.starved = !ready;
    if (writer != nullptr) writer->Finish();
    return out;
  }
  const OutputFormat& row = RowOf(format);
  Counter counter(*writer);
  MeshLimit watch_limit(limit, watch);
  ShapeSink* const shapes = row.shapes != nullptr ? row.shapes(*writer)
                            : glb_shaped         ? &static_cast<GlbWriter&>(*writer)
                                                 : nullptr;
  out.starved = grow(counter, shapes, watch_limit);
  out.stopped = watch_limit.Stopped();
  if (out.starved) writer->Abandon();  // a part of the plant is never offered as a .glb of it
  out.whole = writer->Finish() && !out.starved;
  out.drawn = counter.drawn;
  out.kept = writer->Kept();
  out.left_out = writer->LeftOut();
  return out;
}

}  // namespace page_parts
}  // namespace arbolith

#endif
