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
#include "driver/console/run_threads.h"
#include "driver/grower/forecast.h"
#include "driver/grower/lsystem_forecast.h"
#include "driver/grower/lsystem_reader.h"
#include "driver/grower/lsystem_walk.h"
#include "driver/grower/word_echo.h"
#include "model/book_turtle.h"
#include "model/glb_writer.h"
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

// Every module to two sinks in turn.
class ModulePair final : public ModuleSink {
 public:
  ModulePair(ModuleSink& first, ModuleSink* second) : first_(first), second_(second) {}
  void PutModule(const Module& m) override {
    first_.PutModule(m);
    if (second_ != nullptr) second_->PutModule(m);
  }
  void PutLetters(const char* letters, std::size_t n) override {
    first_.PutLetters(letters, n);
    if (second_ != nullptr) second_->PutLetters(letters, n);
  }

 private:
  ModuleSink& first_;
  ModuleSink* second_;
};

// A whole number from 0 to most, in decimal digits alone.
bool ReadWhole(const char* text, unsigned long long most, unsigned long long* value) {
  if (*text == '\0') return false;
  unsigned long long v = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    const unsigned d = static_cast<unsigned>(*c - '0');
    if (v > (most - d) / 10) return false;
    v = v * 10 + d;
  }
  *value = v;
  return true;
}

void Tell(const std::string& text) { Complain(text.c_str()); }

// The watch of the walk: a stop request, and a turtle that had no room for
// a branch's state, end it.
class Watch final : public GrowthWatch {
 public:
  Watch(Progress& progress, const BookTurtle& turtle) : progress_(progress), turtle_(turtle) {}
  bool Proceed(std::uint64_t drawn) override {
    return !turtle_.Starved() && progress_.Proceed(drawn);
  }

 private:
  Progress& progress_;
  const BookTurtle& turtle_;
};

// The most segments a mesh file is opened for: the forecast's, or where
// only a bound is known and a .glb could not hold it, the most a .glb
// holds, so that a plant that stays below grows whole and one that does
// not ends in an error.
std::uint64_t MostForMeshes(const WordForecast& f, bool glb, const MeshOptions& mesh) {
  if (!glb || GlbWriter::Fits(f.segments, mesh)) return f.segments;
  std::uint64_t lo = 0, hi = f.segments;  // Fits(lo), not Fits(hi)
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (GlbWriter::Fits(mid, mesh) ? lo : hi) = mid;
  }
  return lo;
}

BookTurtleSettings SettingsOf(const LSystem& system) {
  BookTurtleSettings s;
  s.has_delta = system.has_delta;
  s.delta = system.delta;
  s.has_tropism = system.has_tropism;
  for (int k = 0; k < 3; ++k) s.tropism[k] = system.tropism[k];
  s.elasticity = system.elasticity;
  return s;
}

}  // namespace

int RunLSystem(const CommandLine& line, ByteSource& in, ByteSink& out, ByteSink& err,
               Memory& memory) {
  // The values of the command line first: they need no file.
  unsigned long long steps_given = 0;
  if (line.depth != nullptr && !ReadWhole(line.depth, kMostSteps, &steps_given)) {
    return Refuse("-d with -l takes a whole number of steps from 0 to " +
                      std::to_string(kMostSteps),
                  err);
  }
  unsigned long long random_seed = kDefaultRandomSeed;
  if (line.random_seed != nullptr && !ReadWhole(line.random_seed, ~0ull, &random_seed)) {
    return Refuse("--random-seed takes a whole number from 0 to 18446744073709551615", err);
  }

  // The file, read whole and checked before any output is touched.
  const bool standard_input = std::strcmp(line.lsystem, "-") == 0;
  const std::string name = standard_input ? "standard input" : line.lsystem;
  std::unique_ptr<LSystem> system(new LSystem);
  ReadError error;
  bool read;
  if (standard_input) {
    read = ReadLSystem(in, system.get(), &error);
  } else {
    std::FILE* file = std::fopen(line.lsystem, "rb");
    if (file == nullptr) {
      if (StopRequested()) return 1;  // a FIFO's open, cut: see below
      Tell(name + ": " + std::strerror(errno));
      return 2;
    }
    FileSource source(file);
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
  const WordForecast forecast = ForeseeWord(*system, steps);

  const Output plant{kSceneFileName, Format::kScene};
  const Output* outputs = line.count > 0 ? line.outputs : &plant;
  const std::size_t count = line.count > 0 ? line.count : 1;
  bool to_standard_output = false;
  bool glb = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(outputs[i].name, "-") == 0) to_standard_output = true;
    if (outputs[i].format != Format::kGlb) continue;
    glb = true;
    if (forecast.exact && !GlbWriter::Fits(forecast.segments, line.mesh)) {
      return Refuse(std::string("'") + outputs[i].name + "': the plant's " +
                        SegmentsText(forecast) + " do not fit a .glb (4 GiB at most)",
                    err);
    }
  }
  RunFiles files(outputs, count, memory, line.mesh);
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

  TextStream stream(WritesHere(), memory);
  if (!stream.Ready()) {
    Complain("not enough memory");
    return 1;
  }
  const bool scenes = files.Scenes();
  const bool meshes = files.Meshes();
  SceneWriter scene(stream, FormsHere(), memory, FormersHere(meshes));
  SegmentFanOut fan;
  if (meshes && scenes) fan.Add(scene);
  // The polygons and colours: the scene file and each .obj.
  ShapeFanOut shapes;
  if (scenes) shapes.Add(scene);
  bool opened = files.OpenScenes();
  stream.Attach(files.Sink());
  scene.Begin(true);
  if (meshes) {
    const std::string told = SegmentsText(forecast);
    if (!files.OpenMeshes(MostForMeshes(forecast, glb, line.mesh), told.c_str(), fan, &shapes)) {
      opened = false;
    }
  }
  BookTurtle turtle(SettingsOf(*system), meshes ? static_cast<SegmentSink&>(fan) : scene,
                    shapes.Size() == 0                ? nullptr
                    : shapes.Size() == 1 && scenes ? static_cast<ShapeSink*>(&scene)
                                                      : static_cast<ShapeSink*>(&shapes),
                    memory);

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
  ModulePair both(word, &turtle);
  ModuleSink& sinks = echoed ? static_cast<ModuleSink&>(both) : turtle;
  bool whole = true;
  // A run that nobody would receive, neither a file nor the echo, would
  // take as long as the plant for nothing.
  if (echoed || files.AnyTaking()) {
    // Nor one whose every receiver failed while it grew.
    const SceneWriter* const taking = scenes ? &scene : nullptr;
    const ScriptReceivers receivers(console, echoed, taking, &files);
    Progress progress(taking, static_cast<double>(forecast.segments), ProgressFits(), &receivers);
    Watch watch(progress, turtle);
    LSystemWalk walk(*system, steps, random_seed, sinks, memory, &watch);
    if (walk.Reserve()) {
      walk.Walk();
      if (turtle.Starved()) {
        Complain("not enough memory");
        whole = false;
      }
    } else {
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
