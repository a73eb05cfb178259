// The page's engine as the worker calls it: plain C functions over the
// growth of web/growth_page.h. The scene file leaves the module as it is
// written, so that the module's memory holds a few blocks of it, never the
// whole file; the echo and the view's segments are kept until the next
// growth or release.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "driver/grower/answers.h"
#include "driver/grower/forecast.h"
#include "web/growth_page.h"

// Both hand bytes or counts to the worker's script, which set them on the
// module before the first growth.
EM_JS(void, ArbolithFileBytes, (const char* bytes, std::size_t n),
      { Module["onFileBytes"](HEAPU8.slice(bytes, bytes + n)); });
EM_JS(void, ArbolithProgress, (double drawn, double bytes),
      { Module["onProgress"](drawn, bytes); });

namespace arbolith {
namespace {

class WorkerFile final : public ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    ArbolithFileBytes(bytes, n);
    return true;
  }
};

class WorkerWatch final : public PageWatch {
 public:
  void Progress(std::uint64_t drawn, unsigned long long bytes) override {
    ArbolithProgress(static_cast<double>(drawn), static_cast<double>(bytes));
  }
};

static_assert(sizeof(ViewSegment) == 7 * sizeof(float), "a segment is seven floats to the script");

PageGrowth last;  // the last growth's echo, segments and totals

}  // namespace
}  // namespace arbolith

using arbolith::last;

extern "C" {

// out[0..3]: the seed's commands "d", the growth levels, the segments and
// the scene file's estimated bytes, as the console foresees them.
EMSCRIPTEN_KEEPALIVE void arbolith_forecast(const char* seed, std::size_t seed_n, const char* depth,
                                            std::size_t depth_n, double* out) {
  const arbolith::Answers request = arbolith::ReadAnswers(seed, seed_n, depth, depth_n);
  const arbolith::Forecast f = arbolith::Foresee(request.seed, request.depth);
  out[0] = f.draws;
  out[1] = f.levels;
  out[2] = f.segments;
  out[3] = f.bytes;
}

// Grows the request, keeping the first keep segments for the view and
// stopping at limit (see GrowForPage). 0 when it ran, 1 when memory ran
// out (the file handed on so far then lacks the rest of the plant).
EMSCRIPTEN_KEEPALIVE int arbolith_grow(const char* seed, std::size_t seed_n, const char* depth,
                                       std::size_t depth_n, double keep, double limit) {
  last = arbolith::PageGrowth();
  try {
    arbolith::Answers request = arbolith::ReadAnswers(seed, seed_n, depth, depth_n);
    arbolith::WorkerFile file;
    arbolith::WorkerWatch watch;
    const std::uint64_t stop_at =
        limit >= 1.8e19 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(limit);
    last = arbolith::GrowForPage(request, file, static_cast<std::size_t>(keep), stop_at, &watch);
    if (last.starved) return 1;
  } catch (const std::bad_alloc&) {
    last = arbolith::PageGrowth();
    return 1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* arbolith_echo() { return last.echo.data(); }
EMSCRIPTEN_KEEPALIVE double arbolith_echo_length() { return static_cast<double>(last.echo.size()); }
EMSCRIPTEN_KEEPALIVE const float* arbolith_segments() {
  return reinterpret_cast<const float*>(last.segments.data());
}
EMSCRIPTEN_KEEPALIVE double arbolith_segments_kept() {
  return static_cast<double>(last.segments.size());
}
EMSCRIPTEN_KEEPALIVE double arbolith_drawn() { return static_cast<double>(last.drawn); }
EMSCRIPTEN_KEEPALIVE int arbolith_stopped() { return last.stopped ? 1 : 0; }
// out[0..5]: the box's low corner, then its high one (see PageGrowth).
EMSCRIPTEN_KEEPALIVE void arbolith_bounds(float* out) {
  const float box[6] = {last.lo.x, last.lo.y, last.lo.z, last.hi.x, last.hi.y, last.hi.z};
  for (int i = 0; i < 6; ++i) out[i] = box[i];
}
EMSCRIPTEN_KEEPALIVE void arbolith_release() { last = arbolith::PageGrowth(); }

}  // extern "C"
