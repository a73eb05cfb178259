// The page's engine as the worker calls it: plain C functions over the
// growth of web/growth_page.h. The scene file leaves the module as it is
// written, so that the module's memory holds a few blocks of it, never the
// whole file; the echo and the view's segments are kept until the next
// growth or release.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "driver/grower/answers.h"
#include "driver/grower/forecast.h"
#include "driver/grower/growth_watch.h"
#include "model/mesh_writer.h"
#include "model/output_formats.h"
#include "model/scene_writer.h"
#include "web/growth_page.h"
#include "web/lsystem_page.h"

// Both hand bytes or counts to the worker's script, which set them on the
// module before the first growth.
EM_JS(void, ArbolithFileBytes, (const char* bytes, std::size_t n),
      { Module["onFileBytes"](HEAPU8.slice(bytes, bytes + n)); });
EM_JS(void, ArbolithProgress, (double drawn, double bytes),
      { Module["onProgress"](drawn, bytes); });
// A mesh file's bytes, and its first bytes written again at the end (a
// .glb's head), which the script patches into the parts it holds.
EM_JS(void, ArbolithMeshBytes, (const char* bytes, std::size_t n),
      { Module["onMeshBytes"](HEAPU8.slice(bytes, bytes + n)); });
EM_JS(void, ArbolithMeshRewrite, (double offset, const char* bytes, std::size_t n),
      { Module["onMeshRewrite"](offset, HEAPU8.slice(bytes, bytes + n)); });

namespace arbolith {
namespace {

class WorkerFile final : public ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    ArbolithFileBytes(bytes, n);
    return true;
  }
};

// The script holds every part, so every byte can be written again.
class WorkerMesh final : public ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    ArbolithMeshBytes(bytes, n);
    return true;
  }
  bool Rewrite(unsigned long long offset, const char* bytes, std::size_t n) override {
    ArbolithMeshRewrite(static_cast<double>(offset), bytes, n);
    return true;
  }
  bool Seekable() const override { return true; }
};

class WorkerWatch final : public PageWatch {
 public:
  void Progress(std::uint64_t drawn, unsigned long long bytes) override {
    ArbolithProgress(static_cast<double>(drawn), static_cast<double>(bytes));
  }
};

static_assert(sizeof(ViewSegment) == 7 * sizeof(float), "a segment is seven floats to the script");
static_assert(sizeof(ViewTriangle) == 10 * sizeof(float), "a triangle is ten floats to the script");

PageGrowth last;  // the last growth's echo, segments and totals
LSystemRefusal refusal;  // the last L-system request's, when it was refused
PageMesh last_mesh;  // the last export's counts

// The writer of arbolith_mesh_begin, fed segment by segment by the script.
WorkerMesh mesh_file;
MeshWriterHandle mesh_writer;

// The page numbers the mesh formats 0 for a .glb and 1 for an .obj.
Format MeshFormatOf(int format) { return format == 0 ? Format::kGlb : Format::kObj; }

// An export of the page: its bytes handed to the script as they are
// written, watched by it, stopped at limit segments (none past 1.8e19),
// grown by grow(format, file, stop_at, watch) into last_mesh. 0 when the
// file is whole, 1 when not or when memory ran out.
template <typename Grow>
int ExportToWorker(int format, double limit, Grow grow) {
  last_mesh = PageMesh();
  try {
    WorkerMesh file;
    WorkerWatch watch;
    const std::uint64_t stop_at =
        limit >= 1.8e19 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(limit);
    last_mesh = grow(MeshFormatOf(format), file, stop_at, watch);
  } catch (const std::bad_alloc&) {
    last_mesh = PageMesh();
    return 1;
  }
  return last_mesh.whole ? 0 : 1;
}

}  // namespace
}  // namespace arbolith

using arbolith::last;

// An L-system request, as the page hands it over: the editor's text, n
// (empty for the file's own) and the random seed (empty for the default).
// Read into *request; false with arbolith::refusal set when refused.
bool ReadRequest(const char* text, std::size_t text_n, const char* steps, std::size_t steps_n,
                 const char* seed, std::size_t seed_n, arbolith::LSystemRequest* request) {
  return arbolith::ReadLSystemRequest(std::string(text, text_n), std::string(steps, steps_n),
                                      std::string(seed, seed_n), request, &arbolith::refusal);
}


extern "C" {

// out[0..3]: the seed's commands "d", the growth levels, the segments and
// the records' estimated bytes, as the console foresees them; out[4]: the
// bytes of the file's header and ending, which every file has; out[5]: the
// depth as read. seed_out (room for Seed::kRoom bytes) takes the seed as
// read; out[6] its length.
EMSCRIPTEN_KEEPALIVE void arbolith_forecast(const char* seed, std::size_t seed_n, const char* depth,
                                            std::size_t depth_n, double* out, char* seed_out) {
  const arbolith::Answers request = arbolith::ReadAnswers(seed, seed_n, depth, depth_n);
  const arbolith::Forecast f = arbolith::Foresee(request.seed, request.depth);
  out[0] = f.draws;
  out[1] = f.levels;
  out[2] = f.segments;
  out[3] = f.bytes;
  out[4] = static_cast<double>(arbolith::SceneWriter::kHeaderBytes +
                               sizeof arbolith::SceneWriter::kEnding - 1);
  out[5] = request.depth;
  const int length = request.seed.Length();
  for (int i = 0; i < length; ++i) seed_out[i] = request.seed.Text()[i];
  out[6] = length;
}

// Grows the request, keeping the first keep segments for the view; when
// stops is 1, it stops at stop_at segments (see GrowForPage), and else
// grows the whole plant. 0 when it ran, 1 when memory ran out (the file
// handed on so far then lacks the rest of the plant).
EMSCRIPTEN_KEEPALIVE int arbolith_grow(const char* seed, std::size_t seed_n, const char* depth,
                                       std::size_t depth_n, double keep, int stops,
                                       double stop_at) {
  last = arbolith::PageGrowth();
  try {
    arbolith::Answers request = arbolith::ReadAnswers(seed, seed_n, depth, depth_n);
    arbolith::WorkerFile file;
    arbolith::WorkerWatch watch;
    const std::uint64_t limit =
        stops == 1 ? static_cast<std::uint64_t>(stop_at) : ~std::uint64_t{0};
    last = arbolith::GrowForPage(request, file, static_cast<std::size_t>(keep), limit, &watch);
    if (last.starved) return 1;
  } catch (const std::bad_alloc&) {
    last = arbolith::PageGrowth();
    return 1;
  }
  return 0;
}

// Segments between two of the engine's questions whether to go on: a
// stop ends a growth at a multiple of it.
EMSCRIPTEN_KEEPALIVE double arbolith_watch_every() {
  return static_cast<double>(arbolith::GrowthWatch::kEvery);
}

EMSCRIPTEN_KEEPALIVE const char* arbolith_echo() { return last.echo.data(); }
EMSCRIPTEN_KEEPALIVE double arbolith_echo_length() { return static_cast<double>(last.echo.size()); }
EMSCRIPTEN_KEEPALIVE const float* arbolith_segments() {
  return reinterpret_cast<const float*>(last.segments.data());
}
EMSCRIPTEN_KEEPALIVE double arbolith_segments_kept() {
  return static_cast<double>(last.segments.size());
}
// An L-system's: the colour index of each segment kept (none for a seed),
// and the triangles kept, ten floats each (three corners, the colour).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* arbolith_colours() { return last.colours.data(); }
EMSCRIPTEN_KEEPALIVE double arbolith_colours_kept() { return static_cast<double>(last.colours.size()); }
EMSCRIPTEN_KEEPALIVE const float* arbolith_triangles() {
  return reinterpret_cast<const float*>(last.triangles.data());
}
EMSCRIPTEN_KEEPALIVE double arbolith_triangles_kept() {
  return static_cast<double>(last.triangles.size());
}
EMSCRIPTEN_KEEPALIVE double arbolith_drawn() { return static_cast<double>(last.drawn); }
EMSCRIPTEN_KEEPALIVE int arbolith_stopped() { return last.stopped ? 1 : 0; }
// out[0..5]: the box's low corner, then its high one (see PageGrowth).
EMSCRIPTEN_KEEPALIVE void arbolith_bounds(float* out) {
  const float box[6] = {last.lo.x, last.lo.y, last.lo.z, last.hi.x, last.hi.y, last.hi.z};
  for (int i = 0; i < 6; ++i) out[i] = box[i];
}
EMSCRIPTEN_KEEPALIVE void arbolith_release() { last = arbolith::PageGrowth(); }

// The request's plant as a mesh file, format 0 a .glb and 1 an .obj, its
// bytes handed on as they are written and its head written again at the
// end (onMeshBytes, onMeshRewrite): the bytes of the console's -o for the
// same answers. It stops at limit as arbolith_grow does. 0 when the file
// is whole, 1 when memory ran out (the file is then not to be offered).
EMSCRIPTEN_KEEPALIVE int arbolith_export(const char* seed, std::size_t seed_n, const char* depth,
                                         std::size_t depth_n, int format, double limit) {
  return arbolith::ExportToWorker(
      format, limit,
      [&](arbolith::Format f, arbolith::ByteSink& file, std::uint64_t stop_at,
          arbolith::PageWatch& watch) {
        arbolith::Answers request = arbolith::ReadAnswers(seed, seed_n, depth, depth_n);
        return arbolith::ExportForPage(request, f, file, stop_at, &watch);
      });
}

// out[0..2]: the last export's segments drawn, kept in the file, and left out.
EMSCRIPTEN_KEEPALIVE void arbolith_export_counts(double* out) {
  out[0] = static_cast<double>(arbolith::last_mesh.drawn);
  out[1] = static_cast<double>(arbolith::last_mesh.kept);
  out[2] = static_cast<double>(arbolith::last_mesh.left_out);
}

// A mesh file of segments that any caller hands over (those read back from
// a Plant.inc, say): begin with the format and the most segments to come,
// then the segments in batches of seven floats each (start, end, radius, in
// the scene file's frame), then finish. The bytes leave as for
// arbolith_export. begin: 0 when ready, 1 when memory ran out; finish: 0
// when the file is whole; out[0..1] then the segments kept and left out.
EMSCRIPTEN_KEEPALIVE int arbolith_mesh_begin(int format, double most) {
  const arbolith::Format f = arbolith::MeshFormatOf(format);
  arbolith::mesh_writer = arbolith::MakeMeshWriter(
      f, arbolith::mesh_file, arbolith::MostSegments(most), arbolith::PageMeshOptions(),
      arbolith::HeapMemory(), arbolith::PagePlan(f).mesh);
  if (arbolith::mesh_writer == nullptr) return 1;
  return arbolith::mesh_writer->Begin() ? 0 : 1;
}
EMSCRIPTEN_KEEPALIVE void arbolith_mesh_segments(const float* seven, double count) {
  if (arbolith::mesh_writer == nullptr) return;
  for (double i = 0; i < count; ++i, seven += 7) {
    arbolith::mesh_writer->PutSegment({seven[0], seven[1], seven[2]}, {seven[3], seven[4], seven[5]},
                                      seven[6]);
  }
}
EMSCRIPTEN_KEEPALIVE int arbolith_mesh_finish(double* out) {
  if (arbolith::mesh_writer == nullptr) return 1;
  const bool whole = arbolith::mesh_writer->Finish();
  out[0] = static_cast<double>(arbolith::mesh_writer->Kept());
  out[1] = static_cast<double>(arbolith::mesh_writer->LeftOut());
  arbolith::mesh_writer.reset();
  return whole ? 0 : 1;
}

// An L-system request's forecast: 0 when the console would grow it, with
// out[0] the segments, out[1] 1 when that is exact and 0 when it is a
// bound, out[2] n as read, out[3] 1 when the count overflowed; 1 when
// refused (see arbolith_refusal_*).
EMSCRIPTEN_KEEPALIVE int arbolith_lsystem_forecast(const char* text, std::size_t text_n,
                                                   const char* steps, std::size_t steps_n,
                                                   const char* seed, std::size_t seed_n,
                                                   double* out) {
  try {
    arbolith::LSystemRequest request;
    if (!ReadRequest(text, text_n, steps, steps_n, seed, seed_n, &request)) return 1;
    out[0] = static_cast<double>(request.forecast.segments);
    out[1] = request.forecast.exact ? 1 : 0;
    out[2] = request.steps;
    out[3] = request.forecast.beyond ? 1 : 0;
  } catch (const std::bad_alloc&) {
    arbolith::refusal = {0, 0, "not enough memory"};
    return 1;
  }
  return 0;
}

// The last refusal: its line and column (0 for a field's), its message.
EMSCRIPTEN_KEEPALIVE int arbolith_refusal_line() { return arbolith::refusal.line; }
EMSCRIPTEN_KEEPALIVE int arbolith_refusal_column() { return arbolith::refusal.column; }
EMSCRIPTEN_KEEPALIVE const char* arbolith_refusal_message() {
  return arbolith::refusal.message.c_str();
}

// As arbolith_grow, for an L-system request: 0 when it ran, 1 when memory
// ran out, 2 when the request was refused.
EMSCRIPTEN_KEEPALIVE int arbolith_lsystem_grow(const char* text, std::size_t text_n,
                                               const char* steps, std::size_t steps_n,
                                               const char* seed, std::size_t seed_n, double keep,
                                               int stops, double stop_at) {
  last = arbolith::PageGrowth();
  try {
    arbolith::LSystemRequest request;
    if (!ReadRequest(text, text_n, steps, steps_n, seed, seed_n, &request)) return 2;
    arbolith::WorkerFile file;
    arbolith::WorkerWatch watch;
    const std::uint64_t limit =
        stops == 1 ? static_cast<std::uint64_t>(stop_at) : ~std::uint64_t{0};
    last = arbolith::GrowLSystemForPage(request, file, static_cast<std::size_t>(keep), limit,
                                        &watch);
    if (last.starved) return 1;
  } catch (const std::bad_alloc&) {
    last = arbolith::PageGrowth();
    return 1;
  }
  return 0;
}

// As arbolith_export, for an L-system request.
EMSCRIPTEN_KEEPALIVE int arbolith_lsystem_export(const char* text, std::size_t text_n,
                                                 const char* steps, std::size_t steps_n,
                                                 const char* seed, std::size_t seed_n, int format,
                                                 double limit) {
  return arbolith::ExportToWorker(
      format, limit,
      [&](arbolith::Format f, arbolith::ByteSink& file, std::uint64_t stop_at,
          arbolith::PageWatch& watch) {
        arbolith::LSystemRequest request;
        if (!ReadRequest(text, text_n, steps, steps_n, seed, seed_n, &request)) {
          return arbolith::PageMesh();  // refused: nothing to offer
        }
        return arbolith::ExportLSystemForPage(request, f, file, stop_at, &watch);
      });
}

}  // extern "C"
