#include "web/growth_page.h"

#include <cmath>
#include <memory>

#include "driver/grower/echo.h"
#include "driver/grower/growth.h"
#include "driver/grower/forecast.h"
#include "driver/grower/growth_watch.h"
#include "web/page_parts.h"

namespace arbolith {
using namespace page_parts;

PageMesh ExportForPage(Answers& answers, Format format, ByteSink& file, std::uint64_t limit,
                       PageWatch* watch) {
  // The size the console foresees for the same answers: the same sides
  // and the same room for the .glb's description.
  const std::uint64_t most = MostSegments(Foresee(answers.seed, answers.depth).segments);
  return ExportMesh(format, file, most, limit, watch,
                    [&](SegmentSink& segments, ShapeSink*, GrowthWatch& watch_limit) {
                      Turtle turtle(segments);
                      const auto echo_buffer = std::make_unique<char[]>(Echo::kRoom);
                      NoEcho echo(echo_buffer.get());
                      return Grow(echo, answers.seed, answers.depth, turtle, HeapMemory(),
                                  &watch_limit, PagePlan(format).ahead) != Grown::kWhole;
                    });
}

PageGrowth GrowForPage(Answers& answers, ByteSink& file, std::size_t keep, std::uint64_t limit,
                       PageWatch* watch) {
  // The order of the console program: the header is written before the
  // dialogue, the growth after the depth answer, the brace at the end.
  return GrowScene(file, keep, limit, watch, false,
                   [&](Tap& tap, TextEcho& echo, GrowthWatch& watch_limit) {
                     Turtle turtle(tap);
                     return Grow(echo, answers.seed, answers.depth, turtle, HeapMemory(),
                                 &watch_limit, PagePlan(Format::kScene).ahead) == Grown::kStarved;
                   });
}

}  // namespace arbolith
