#include "web/lsystem_page.h"

#include <memory>
#include <utility>

#include "driver/grower/lsystem_growth.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/word_echo.h"
#include "web/page_parts.h"

namespace arbolith {
using namespace page_parts;

namespace {

bool Refuse(std::string message, LSystemRefusal* refusal) {
  refusal->line = 0;
  refusal->column = 0;
  refusal->message = std::move(message);
  return false;
}

}  // namespace

bool ReadLSystemRequest(const std::string& text, const std::string& steps,
                        const std::string& random_seed, LSystemRequest* out,
                        LSystemRefusal* refusal) {
  // The fields first, as the console reads its command line before the
  // file; in the console's words, the fields named for the options.
  unsigned long long steps_given = 0;
  const bool has_steps = !steps.empty();
  if (has_steps && !ReadWholeNumber(steps.c_str(), kMostSteps, &steps_given)) {
    return Refuse("n takes a whole number of steps from 0 to " + std::to_string(kMostSteps),
                  refusal);
  }
  unsigned long long seed = kDefaultRandomSeed;
  if (!random_seed.empty() && !ReadWholeNumber(random_seed.c_str(), ~0ull, &seed)) {
    return Refuse("the random seed takes a whole number from 0 to 18446744073709551615", refusal);
  }
  out->system.reset(new LSystem);
  ReadError error;
  if (!ReadLSystem(text.data(), text.size(), out->system.get(), &error)) {
    refusal->line = error.line;
    refusal->column = error.column;
    refusal->message = error.message;
    return false;
  }
  if (!has_steps && !out->system->has_steps) {
    return Refuse("the file gives no n (n = STEPS): give it, or fill in n", refusal);
  }
  out->steps = has_steps ? static_cast<int>(steps_given) : out->system->steps;
  out->random_seed = seed;
  out->forecast = ForeseeWord(*out->system, out->steps);
  return true;
}

PageGrowth GrowLSystemForPage(const LSystemRequest& request, ByteSink& file, std::size_t keep,
                              std::uint64_t limit, PageWatch* watch) {
  // The console's order: the header and the palette, the walk, the brace.
  // The page's worker has no threads: the turtle draws where the walk goes.
  return GrowScene(file, keep, limit, watch, true,
                   [&](Tap& tap, TextEcho& echo, GrowthWatch& watch_limit) {
                     const auto word = std::make_unique<WordEcho>(echo);
                     return GrowLSystem(*request.system, request.steps, request.random_seed, tap,
                                        &tap, word.get(), HeapMemory(), &watch_limit,
                                        /*split=*/false) == Walked::kStarved;
                   });
}

PageMesh ExportLSystemForPage(const LSystemRequest& request, Format format, ByteSink& file,
                              std::uint64_t limit, PageWatch* watch) {
  // The .obj takes the polygons and colours, as the console's does, and a
  // .glb where the system may have them, opened for the forecast's
  // segments as they are.
  const bool shaped = ShapedMeshes(request.forecast);
  const std::uint64_t most = shaped && format == Format::kGlb ? request.forecast.segments
                                                              : MostForMeshes(request.forecast, format);
  return ExportMesh(
      format, file, most, limit, watch,
      [&](SegmentSink& segments, ShapeSink* shapes, GrowthWatch& watch_limit) {
        return GrowLSystem(*request.system, request.steps, request.random_seed, segments, shapes,
                           nullptr, HeapMemory(), &watch_limit,
                           /*split=*/false) == Walked::kStarved;
      },
      shaped, request.forecast.triangles);
}

}  // namespace arbolith
