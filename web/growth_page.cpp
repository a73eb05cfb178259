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
#include "web/page_parts.h"

namespace arbolith {
using namespace page_parts;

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
