#include "driver/console/dialogue.h"

#include <cstdint>
#include <memory>
#include <new>

#include "driver/grower/answers.h"
#include "driver/grower/forecast.h"
#include "driver/grower/growth.h"
#include "driver/grower/run_plan.h"
#include "driver/console/outputs.h"
#include "driver/console/progress.h"
#include "driver/console/receivers.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "platform/system.h"

namespace arbolith {

void GetUserString(Console& console, Seed& seed) {
  console.Write("Please enter string (up to 100 characters)");
  console.Write("\n");
  ReadSeed(console, seed);
}

namespace {

// The request's size, told on standard error when it is large; the
// progress line and the mesh files are made for it. files: as in Run.
Forecast Foreseen(const Seed& seed, int depth, const RunFiles* files) {
  const Forecast forecast = Foresee(seed, depth);
  if (forecast.segments > kLargePlant) {
    try {
      Complain(Describe(forecast, files != nullptr ? files->SceneWhere() : "in Plant.inc").c_str());
    } catch (const std::bad_alloc&) {
      // Without memory for the note the plant still grows.
    }
  }
  return forecast;
}

// False when memory ran short: refused at the start (the console says so)
// or while growing (told here). scene is null when no scene file is written.
bool GrowWatched(Console& console, const SceneWriter* scene, Seed& seed, Turtle& turtle, int depth,
                 double segments, Memory& memory, const Receivers* receivers, bool ahead, bool split) {
  Progress progress(scene, segments, ProgressFits(), receivers);

  // A refusal the console has told already; the plant did not grow, and
  // the status says so.
  const Grown grown = Grow(console, seed, depth, turtle, memory, &progress, ahead, split);
  if (grown == Grown::kStarved) Complain("not enough memory");
  return grown == Grown::kWhole;
}

// The run's large parts (some 12 KB), kept off the stack: a stack limit
// of a few tens of KiB must not end the program. The turtle draws into the
// scene writer alone when only scene files are written, the common case,
// and through the fan otherwise, which hands the mesh writers their
// segments too (and the scene writer only when a scene file is named).
struct Parts {
  Parts(TextStream& stream, Memory& memory, const RunPlan& plan, bool scenes, bool meshes)
      : scene(stream, plan.Forms(), memory, plan.Formers(), plan.formers_after),
        turtle(meshes ? static_cast<SegmentSink&>(fan) : scene, memory) {
    if (meshes && scenes) fan.Add(scene);
  }
  SceneWriter scene;
  SegmentFanOut fan;
  Seed seed;
  Turtle turtle;
};

// The parts of a run on stream, or null, told, when there is no room for
// them; made before the file is touched.
std::unique_ptr<Parts> MakeParts(TextStream& stream, Memory& memory, const RunPlan& plan,
                                 bool scenes = true, bool meshes = false) {
  std::unique_ptr<Parts> parts(new (std::nothrow) Parts(stream, memory, plan, scenes, meshes));
  if (parts == nullptr) Complain("not enough memory");
  return parts;
}

// The run on a stream whose buffer is in place. files, when given, are
// the outputs the command line named; answers, when given, answer the two
// questions, and the run then prompts for nothing: the echo, a line end,
// and no exit prompt.
int Run(Console& console, TextStream& stream, Memory& memory, Parts& parts, const RunPlan& plan,
        RunFiles* files = nullptr, const Answers* answers = nullptr, bool echoed = true) {
  SceneWriter& scene = parts.scene;
  Seed& seed = parts.seed;
  Turtle& turtle = parts.turtle;
  const bool scenes = files == nullptr || files->Scenes();
  bool opened = true;  // every file named opened

  if (scenes && stream.GetStatus() == TextStream::Status::kNoFile) opened = false;
  if (!opened && answers == nullptr) console.Write("ERROR: could not open file.");
  scene.Begin();

  // A stop request ends the dialogue where it stands; the plant drawn so
  // far is closed below like a finished one.
  if (answers != nullptr) {
    seed = answers->seed;
  } else {
    GetUserString(console, seed);
  }
  bool whole = true;  // no part of the plant is missing for want of memory
  if (!StopRequested()) {
    std::int16_t depth;
    if (answers != nullptr) {
      depth = answers->depth;
    } else {
      console.Write("enter depth(up to 10): ");
      depth = ReadDepth(console);
    }
    const Forecast forecast = Foreseen(seed, depth, files);
    if (files != nullptr && files->Meshes() && !files->OpenMeshes(forecast, parts.fan)) {
      opened = false;
    }
    // A scripted run that nobody would receive, neither a file nor the
    // echo, would take as long as the plant for nothing: a script's loop
    // would stall for hours after a failed open.
    const bool received = answers == nullptr || echoed || files == nullptr || files->AnyTaking();
    if (!StopRequested() && received) {
      // Nor one whose every receiver failed while it grew: a file past a
      // size limit, a standard output whose reader left.
      // The dialogue's own user watches it: only a script's run is ended so.
      const SceneWriter* const taking = scenes ? &scene : nullptr;
      const ScriptReceivers receivers(console, echoed, taking, files);
      whole = GrowWatched(console, taking, seed, turtle, depth, forecast.segments, memory,
                          answers != nullptr ? &receivers : nullptr,
                          plan.AheadFor(forecast.segments), plan.SplitFor(forecast.segments));
    }
  }
  if (answers != nullptr) {
    console.Write("\n");
  } else if (!StopRequested()) {
    console.Write("\nexit: ");
    char answer = 0;
    console.ReadChar(answer);
  }

  // The plant is finished once the exit prompt has been answered, or at
  // once when a stop was requested.
  scene.Finish();
  bool kept = !scenes || stream.Complete();
  if (files != nullptr && !files->FinishMeshes(whole)) kept = false;
  return opened && kept && whole ? 0 : 1;
}

// Without room for the stream's buffer nothing can run: it is told before
// the file is touched.
bool Ready(const TextStream& stream) {
  if (!stream.Ready()) Complain("not enough memory");
  return stream.Ready();
}

}  // namespace

int RunDialogue(Console& console, ByteSink* file, Memory& memory) {
  const RunPlan plan = PlanHere(RunOutputs());  // one scene file
  TextStream stream(file, plan.Writes(), memory, plan.batch);
  if (!Ready(stream)) return 1;
  const std::unique_ptr<Parts> parts = MakeParts(stream, memory, plan);
  return parts != nullptr ? Run(console, stream, memory, *parts, plan) : 1;
}

int RunDialogue(Console& console, const char* filename, Memory& memory) {
  const RunPlan plan = PlanHere(RunOutputs());  // one scene file
  TextStream stream(plan.Writes(), memory, plan.batch);
  if (!Ready(stream)) return 1;
  const std::unique_ptr<Parts> parts = MakeParts(stream, memory, plan);
  if (parts == nullptr) return 1;
  OutputFile file(filename);
  file.EndOnRefusal(SceneWriter::kHeaderBytes, SceneWriter::kEnding);
  stream.Attach(file.Opened() ? &file : nullptr);
  return Run(console, stream, memory, *parts, plan);
}

int RunDialogue(Console& console, const Output* outputs, std::size_t count, const Answers* answers,
                bool echoed, const MeshOptions& mesh, Memory& memory) {
  RunOutputs written = kNoOutputs;
  for (std::size_t i = 0; i < count; ++i) written.Add(outputs[i].format);
  const RunPlan plan = PlanHere(written);
  TextStream stream(plan.Writes(), memory, plan.batch);
  if (!Ready(stream)) return 1;
  RunFiles files(outputs, count, memory, mesh, plan.mesh);
  const std::unique_ptr<Parts> parts =
      MakeParts(stream, memory, plan, files.Scenes(), files.Meshes());
  if (parts == nullptr) return 1;
  const bool opened = files.OpenScenes();
  stream.Attach(files.Sink());
  const int status = Run(console, stream, memory, *parts, plan, &files, answers, echoed);
  return opened ? status : 1;
}

}  // namespace arbolith
