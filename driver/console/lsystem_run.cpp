#include "driver/console/lsystem_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "driver/console/console.h"
#include "driver/console/outputs.h"
#include "driver/console/progress.h"
#include "driver/console/receivers.h"
#include "driver/grower/forecast.h"
#include "driver/grower/lsystem_forecast.h"
#include "driver/grower/lsystem_growth.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/run_plan.h"
#include "driver/grower/word_echo.h"
#include "model/book_turtle.h"
#include "model/glb_writer.h"
#include "model/output_formats.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"
#include "platform/system.h"

namespace arbolith {
namespace {

class Dropped final : public ByteSink {
 public:
  bool Put(const char*, std::size_t) override { return true; }
};

// A file read through the C library, which every target has.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  ~FileSource() override { std::fclose(file_); }
  std::size_t Get(char* bytes, std::size_t n) override { return std::fread(bytes, 1, n, file_); }
  bool Failed() const { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

void Tell(const std::string& text) { Complain(text.c_str()); }

// The watch of the forecast: nothing is drawn yet, and only a stop ends it.
class StopWatch final : public GrowthWatch {
 public:
  bool Proceed(std::uint64_t) override { return !StopRequested(); }
};

// True, told, when a file the run would write is the L-system file read
// (in, a regular file; told as named): each output named, Plant.inc when
// none is, standard output for "-o -", and each .obj's material library.
// Its open would empty it: the user's L-system would be gone.
bool WritesOver(const FileIdentity& in, const std::string& named, const Output* outputs,
                std::size_t count) {
  if (!in.regular) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const Output& o = outputs[i];
    const bool standard_output = std::strcmp(o.name, "-") == 0;
    std::string over;
    if (standard_output) {
      if (SameFile(in, IdentityOfDescriptor(1))) over = "standard output";
    } else if (SameFile(in, IdentityOfPath(o.name))) {
      over = std::string("'") + o.name + "'";
    } else if (RowOf(o.format).companion != nullptr) {
      std::string materials(o.name);
      MaterialsNameOf(o.name, &materials[0]);
      if (SameFile(in, IdentityOfPath(materials.c_str()))) {
        over = "'" + materials + "', the material library of '" + o.name + "',";
      }
    }
    if (over.empty()) continue;
    Tell(over + " is also the L-system file " + named + ": the plant would write over it");
    return true;
  }
  return false;
}

}  // namespace

int RunLSystem(const CommandLine& line, ByteSource& in, ByteSink& out, ByteSink& err,
               Memory& memory) {
  // The values of the command line first: they need no file.
  unsigned long long steps_given = 0;
  if (line.depth != nullptr && !ReadWholeNumber(line.depth, kMostSteps, &steps_given)) {
    return Refuse("-d with -l takes a whole number of steps from 0 to " +
                      std::to_string(kMostSteps),
                  err);
  }
  unsigned long long random_seed = kDefaultRandomSeed;
  if (line.random_seed != nullptr && !ReadWholeNumber(line.random_seed, ~0ull, &random_seed)) {
    return Refuse("--random-seed takes a whole number from 0 to 18446744073709551615", err);
  }

  // The file, read whole and checked before any output is touched.
  const bool standard_input = std::strcmp(line.lsystem, "-") == 0;
  const std::string name = standard_input ? "standard input" : line.lsystem;
  const Output plant{kSceneFileName, Format::kScene};
  const Output* outputs = line.count > 0 ? line.outputs : &plant;
  const std::size_t count = line.count > 0 ? line.count : 1;
  // A folder reads as no bytes, or as a failed read: said as what it is.
  const std::string directory = name + ": a directory, not an L-system file";
  std::unique_ptr<LSystem> system(new LSystem);
  ReadError error;
  bool read;
  if (standard_input) {
    const FileIdentity file = IdentityOfDescriptor(0);
    if (file.directory) {
      Tell(directory);
      return 2;
    }
    if (WritesOver(file, "on standard input", outputs, count)) return 2;
    read = ReadLSystem(in, system.get(), &error);
  } else {
    std::FILE* file = std::fopen(line.lsystem, "rb");
    if (file == nullptr) {
      if (StopRequested()) return 1;  // a FIFO's open, cut: see below
      const int why = errno;
      // Windows refuses to open a folder as a file at all.
      Tell(IdentityOfPath(line.lsystem).directory ? directory : name + ": " + std::strerror(why));
      return 2;
    }
    FileSource source(file);
    const FileIdentity opened = IdentityOfStream(file);
    if (opened.directory) {
      Tell(directory);
      return 2;
    }
    if (WritesOver(opened, name, outputs, count)) return 2;
    read = ReadLSystem(source, system.get(), &error);
    if (StopRequested()) return 1;  // see below
    if (source.Failed()) {
      Tell(name + ": the file could not be read whole");
      return 2;
    }
  }
  // A stop while the file was read (a pipe or a FIFO that kept it
  // waiting) ends the run by the signal, as at the dialogue's prompts,
  // without a word against the file: its reading was cut, not faulty.
  if (StopRequested()) return 1;
  if (!read) {
    Tell(name + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
         error.message);
    return 2;
  }
  if (line.depth == nullptr && !system->has_steps) {
    Tell(name + ": the file gives no n (n = STEPS): give it, or -d STEPS");
    return 2;
  }
  const int steps = line.depth != nullptr ? static_cast<int>(steps_given) : system->steps;
  // A stop while the plant's size is worked out ends the run as one while
  // the file is read does: nothing is opened yet.
  StopWatch stop;
  const WordForecast forecast = ForeseeWord(*system, steps, &stop);
  if (forecast.stopped) return 1;

  bool to_standard_output = false;
  // Every mesh file is opened for the same most segments: the least that
  // one of their formats holds. A .glb of the book turtle's shapes takes
  // the forecast's as they are, and checks its size as it grows.
  const bool shaped = ShapedMeshes(forecast);
  std::uint64_t most = forecast.segments;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(outputs[i].name, "-") == 0) to_standard_output = true;
    const OutputFormat& row = RowOf(outputs[i].format);
    if (row.fits == nullptr) continue;
    const bool glb_shaped = shaped && outputs[i].format == Format::kGlb;
    const bool fits = glb_shaped ? GlbWriter::FitsShapes(forecast.segments, 0, line.mesh)
                                 : Fits(outputs[i].format, forecast.segments, line.mesh);
    if (forecast.exact && !fits) {
      return Refuse(std::string("'") + outputs[i].name + "': the plant's " +
                        SegmentsText(forecast) + " do not fit " + row.bound,
                    err);
    }
    if (glb_shaped) continue;
    const std::uint64_t holds = MostForMeshes(forecast, outputs[i].format, line.mesh);
    if (holds < most) most = holds;
  }
  // The plant's size is known, at least as a bound: the plan takes it.
  RunOutputs written = kNoOutputs;
  for (std::size_t i = 0; i < count; ++i) written.Add(outputs[i].format);
  const RunPlan plan = PlanHere(written, static_cast<double>(forecast.segments));
  RunFiles files(outputs, count, memory, line.mesh, plan.mesh);
  if (static_cast<double>(forecast.segments) > kLargePlant) {
    // A record takes about 96 bytes, as the seed's do.
    const std::string where = files.SceneWhere();
    std::string note = "this plant has " + SegmentsText(forecast);
    if (forecast.beyond) {
      // Past 2^64 segments a size would be a figure of the count's cap.
      if (forecast.exact && !where.empty()) note += ": more than any disk can hold";
    } else if (!where.empty()) {
      note += std::string(": ") + (forecast.exact ? "about " : "at most about ") +
              SizeText(static_cast<double>(forecast.segments) * 96) + " " + where;
    }
    Tell(note);
  }

  TextStream stream(plan.Writes(), memory, plan.batch);
  if (!stream.Ready()) {
    Complain("not enough memory");
    return 1;
  }
  const bool scenes = files.Scenes();
  const bool meshes = files.Meshes();
  SceneWriter scene(stream, plan.Forms(), memory, plan.Formers(), plan.formers_after);
  SegmentFanOut fan;
  if (meshes && scenes) fan.Add(scene);
  // The polygons and colours: the scene file and each mesh file.
  ShapeFanOut shapes;
  if (scenes) shapes.Add(scene);
  bool opened = files.OpenScenes();
  stream.Attach(files.Sink());
  scene.Begin(true);
  if (meshes) {
    const std::string told = SegmentsText(forecast);
    if (!files.OpenMeshes(most, told.c_str(), fan, &shapes, shaped, forecast.triangles)) {
      opened = false;
    }
  }
  // The polygons and colours go where the files take them: none, the
  // scene file alone, or a fan.
  ShapeSink* const turtle_shapes = shapes.Size() == 0                ? nullptr
                                   : shapes.Size() == 1 && scenes ? static_cast<ShapeSink*>(&scene)
                                                                  : static_cast<ShapeSink*>(&shapes);

  Dropped dropped;
  // An echo into the null device, or where standard output was closed,
  // reaches nobody.
  const bool echoed = !line.quiet && !to_standard_output && !StandardOutputReachesNobody();
  Console console(&in, echoed ? &out : static_cast<ByteSink*>(&dropped));
  if (!console.Ready()) {
    Complain("not enough memory");
    return 1;
  }
  WordEcho word(console);
  bool whole = true;
  // A run that nobody would receive, neither a file nor the echo, would
  // take as long as the plant for nothing.
  if (echoed || files.AnyTaking()) {
    // Nor one whose every receiver failed while it grew.
    const SceneWriter* const taking = scenes ? &scene : nullptr;
    const ScriptReceivers receivers(console, echoed, taking, &files);
    Progress progress(taking, static_cast<double>(forecast.segments), ProgressFits(), &receivers);
    // Where the plan asks for it, the turtle draws on a thread of its own
    // while this one walks and echoes.
    const bool split = plan.SplitFor(static_cast<double>(forecast.segments),
                                     !LSystemWalk::ByLetters(*system));
    if (GrowLSystem(*system, steps, random_seed, meshes ? static_cast<SegmentSink&>(fan) : scene,
                    turtle_shapes, echoed ? &word : nullptr, memory, &progress,
                    split) == Walked::kStarved) {
      Complain("not enough memory");
      whole = false;
    }
  }
  if (echoed) console.Write("\n");
  console.Flush();
  scene.Finish();
  bool kept = !scenes || stream.Complete();
  if (!files.FinishMeshes(whole)) kept = false;
  return opened && kept && whole ? 0 : 1;
}

}  // namespace arbolith
