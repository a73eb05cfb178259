#include "driver/console/dialogue.h"

#include <cstdint>
#include <memory>
#include <new>

#include "driver/grower/answers.h"
#include "driver/grower/forecast.h"
#include "driver/grower/growth.h"
#include "driver/console/progress.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "platform/system.h"
#include "platform/thread.h"

namespace arbolith {

void GetUserString(Console& console, Seed& seed) {
  console.Write("Please enter string (up to 100 characters)");
  console.Write("\n");
  ReadSeed(console, seed);
}

namespace {

// With a third processor, the directions of new headings are worked out
// ahead of the walk, on a thread of their own. -DARBOLITH_AHEAD=0 in the
// compiler flags leaves them to the walk, to measure the difference again.
bool AheadHere() {
#if defined(ARBOLITH_AHEAD) && !ARBOLITH_AHEAD
  return false;
#else
  return UsableProcessors() >= 3;
#endif
}

// False when memory ran short: refused at the start (the console says so)
// or while growing (told here).
bool GrowWatched(Console& console, const SceneWriter& scene, Seed& seed, Turtle& turtle, int depth,
                 Memory& memory) {
  const Forecast forecast = Foresee(seed, depth);
  if (forecast.segments > kLargePlant) {
    try {
      Complain(Describe(forecast).c_str());
    } catch (const std::bad_alloc&) {
      // Without memory for the note the plant still grows.
    }
  }
  Progress progress(scene, forecast.segments, ProgressFits());

  // A refusal the console has told already; the plant did not grow, and
  // the status says so.
  const Grown grown = Grow(console, seed, depth, turtle, memory, &progress, AheadHere());
  if (grown == Grown::kStarved) Complain("not enough memory");
  return grown == Grown::kWhole;
}

// With a second processor the file is written, and the records are
// formed, while the next segments are drawn; on one, the threads would
// only take turns with this one.
bool Alongside() { return UsableProcessors() >= 2; }
TextStream::Writes WritesHere() {
  return Alongside() ? TextStream::Writes::kAlongside : TextStream::Writes::kInPlace;
}
SceneWriter::Forms FormsHere() {
  return Alongside() ? SceneWriter::Forms::kAlongside : SceneWriter::Forms::kInPlace;
}

// From four processors on, the records are formed on every processor the
// drawing and the writing leave free, up to three: each costs up to some
// 320 KiB of memory, and the peak must stay below 8 MiB. -DARBOLITH_FORMERS=N builds another
// count, to measure it again.
unsigned FormersHere() {
#ifdef ARBOLITH_FORMERS
  return ARBOLITH_FORMERS;
#else
  const unsigned n = UsableProcessors();
  return n > 3 ? (n - 2 < 3 ? n - 2 : 3) : 1;
#endif
}

// The run's large parts (some 12 KB), kept off the stack: a stack limit
// of a few tens of KiB must not end the program.
struct Parts {
  Parts(TextStream& stream, Memory& memory)
      : scene(stream, FormsHere(), memory, FormersHere()), turtle(scene, memory) {}
  SceneWriter scene;
  Seed seed;
  Turtle turtle;
};

// The parts of a run on stream, or null, told, when there is no room for
// them; made before the file is touched.
std::unique_ptr<Parts> MakeParts(TextStream& stream, Memory& memory) {
  std::unique_ptr<Parts> parts(new (std::nothrow) Parts(stream, memory));
  if (parts == nullptr) Complain("not enough memory");
  return parts;
}

// The run on a stream whose buffer is in place.
int Run(Console& console, TextStream& stream, Memory& memory, Parts& parts) {
  SceneWriter& scene = parts.scene;
  Seed& seed = parts.seed;
  Turtle& turtle = parts.turtle;

  if (stream.GetStatus() == TextStream::Status::kNoFile) console.Write("ERROR: could not open file.");
  scene.Begin();

  // A stop request ends the dialogue where it stands; the plant drawn so
  // far is closed below like a finished one.
  GetUserString(console, seed);
  bool whole = true;  // no part of the plant is missing for want of memory
  if (!StopRequested()) {
    console.Write("enter depth(up to 10): ");
    const std::int16_t depth = ReadDepth(console);
    if (!StopRequested()) whole = GrowWatched(console, scene, seed, turtle, depth, memory);
  }
  if (!StopRequested()) {
    console.Write("\nexit: ");
    char answer = 0;
    console.ReadChar(answer);
  }

  // The plant is finished once the exit prompt has been answered, or at
  // once when a stop was requested.
  scene.Finish();
  return stream.Complete() && whole ? 0 : 1;
}

// Without room for the stream's buffer nothing can run: it is told before
// the file is touched.
bool Ready(const TextStream& stream) {
  if (!stream.Ready()) Complain("not enough memory");
  return stream.Ready();
}

}  // namespace

int RunDialogue(Console& console, ByteSink* file, Memory& memory) {
  TextStream stream(file, WritesHere(), memory);
  if (!Ready(stream)) return 1;
  const std::unique_ptr<Parts> parts = MakeParts(stream, memory);
  return parts != nullptr ? Run(console, stream, memory, *parts) : 1;
}

int RunDialogue(Console& console, const char* filename, Memory& memory) {
  TextStream stream(WritesHere(), memory);
  if (!Ready(stream)) return 1;
  const std::unique_ptr<Parts> parts = MakeParts(stream, memory);
  if (parts == nullptr) return 1;
  OutputFile file(filename);
  stream.Attach(file.Opened() ? &file : nullptr);
  return Run(console, stream, memory, *parts);
}

}  // namespace arbolith
