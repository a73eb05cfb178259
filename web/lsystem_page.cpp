#include "web/lsystem_page.h"

#include <memory>
#include <utility>

#include "driver/grower/lsystem_growth.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/word_echo.h"
#include "model/glb_writer.h"
#include "model/obj_writer.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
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
  PageGrowth out;
  // On the heap, as the seed's growth has them: the worker's stack is small.
  const auto stream = std::make_unique<TextStream>(&file);
  if (!stream->Ready()) {
    out.starved = true;
    return out;
  }
  const auto scene = std::make_unique<SceneWriter>(*stream);
  Tap tap(*scene, out, keep, scene.get());
  const auto echo_buffer = std::make_unique<char[]>(Echo::kRoom);
  TextEcho echo(echo_buffer.get(), out.echo);
  const auto word = std::make_unique<WordEcho>(echo);

  // The console's order: the header and the palette, the walk, the brace.
  scene->Begin(true);
  Limit watch_limit(*stream, limit, watch);
  out.starved = GrowLSystem(*request.system, request.steps, request.random_seed, tap, &tap,
                            word.get(), HeapMemory(), &watch_limit) == Walked::kStarved;
  echo.Flush();
  out.stopped = watch_limit.Stopped();
  scene->Finish();
  out.file_complete = stream->Complete();
  return out;
}

PageMesh ExportLSystemForPage(const LSystemRequest& request, MeshFormat format, ByteSink& file,
                              std::uint64_t limit, PageWatch* watch) {
  PageMesh out;
  const std::uint64_t most = MostForMeshes(request.forecast, format == MeshFormat::kGlb);
  std::unique_ptr<MeshWriter> writer;
  ShapeSink* shapes = nullptr;  // the .obj takes the polygons, as the console's does
  if (format == MeshFormat::kGlb) {
    writer = std::make_unique<GlbWriter>(file, most);
  } else {
    auto obj = std::make_unique<ObjWriter>(file, most, PageObjOptions());
    shapes = obj.get();
    writer = std::move(obj);
  }
  if (!writer->Ready() || !writer->Begin()) {
    out.starved = !writer->Ready();
    writer->Finish();
    return out;
  }
  Counter counter(*writer);
  MeshLimit watch_limit(limit, watch);
  out.starved = GrowLSystem(*request.system, request.steps, request.random_seed, counter, shapes,
                            nullptr, HeapMemory(), &watch_limit) == Walked::kStarved;
  out.stopped = watch_limit.Stopped();
  if (out.starved) writer->Abandon();  // a part of the plant is never offered as a .glb of it
  out.whole = writer->Finish() && !out.starved;
  out.drawn = counter.drawn;
  out.kept = writer->Kept();
  out.left_out = writer->LeftOut();
  return out;
}

}  // namespace arbolith
