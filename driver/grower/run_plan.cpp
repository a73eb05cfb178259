#include "driver/grower/run_plan.h"

#include <string>

#include "driver/grower/quoted.h"
#include "platform/crew.h"
#include "platform/system.h"
#include "platform/thread.h"

namespace arbolith {
namespace {

// Below this many segments a walk ahead would not repay its thread's start.
constexpr double kAheadFrom = 65536;
// A mesh file's crew starts once a plant has this many kept segments, so
// that a small one pays for no thread.
constexpr std::uint64_t kMeshCrewAfter = 16384;

// The scene file's records, where a second processor is free.
unsigned RecordFormers(unsigned processors, const RunOutputs& outputs) {
  if (processors < 2 || outputs.scenes == 0) return 0;
  // From four processors on, the records are formed on every processor
  // the drawing and the writing leave free, up to three: each costs
  // memory of its own, and the peak must stay below 8 MiB. Beside a mesh
  // file one forms them, as on two or three processors: a mesh file's
  // writer holds memory of its own, and the drawing, which forms the mesh
  // in place, is then the slowest stage whatever the count
  // (docs/performance.md has the peaks).
  if (outputs.glb + outputs.obj > 0 || processors <= 3) return 1;
  return processors - 2 < 3 ? processors - 2 : 3;
}

// Threads for a mesh file that is the run's only output, where a second
// processor is free: beside a scene file's threads, or another mesh
// file's, they would take turns with them, and their buffers would take
// the peak of memory past 8 MiB. An .obj's text is formed by a crew, one
// thread a processor up to three, each writing in its turn; a .glb's
// positions cost less to form than to hand over to another processor, so
// they are formed in place and only written by a thread of their own
// (docs/performance.md).
MeshThreads MeshThreadsFor(unsigned processors, const RunOutputs& outputs) {
  MeshThreads threads;
  threads.crew_after = kMeshCrewAfter;
  const std::size_t count = outputs.Count();
  // Beside other outputs each mesh file writes in smaller batches: the
  // scene file's threads and buffers, and the other mesh files', share the
  // run's 8 MiB with it, and a smaller write costs the kernel little more
  // a byte (docs/performance.md).
  if (count > 1) threads.batch = count < 8 ? 128 * 1024 : 64 * 1024;
  if (count != 1 || processors < 2) return threads;
  if (outputs.obj == 1) {
    threads.formers = processors < MeshWriter::kMostFormers ? processors : MeshWriter::kMostFormers;
    // Each chunk's text is already gathered in its former's room: the
    // batch only cuts it into writes, and a smaller one keeps the crew's
    // rooms, the branch stack and the libraries' pages clear of 8 MiB.
    threads.batch = 128 * 1024;
  } else if (outputs.glb == 1) {
    threads.writer = true;
  }
  return threads;
}

// A whole number from 0 to most in text, or -1: digits alone, no sign,
// no space.
long WholeNumber(const char* text, long most) {
  if (text[0] == '\0') return -1;
  long n = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return -1;
    n = n * 10 + (*c - '0');
    if (n > most) return -1;
  }
  return n;
}

}  // namespace

RunPlan PlanRun(const RunOutputs& outputs, unsigned processors, double segments,
                const PlanOverrides& overrides) {
  const unsigned n = overrides.processors > 0 ? static_cast<unsigned>(overrides.processors)
                                              : processors > 0 ? processors : 1;
  const bool known = segments >= 0;
  RunPlan plan;
  // With a second processor the file is written, and the records are
  // formed, while the next segments are drawn; on one, the threads would
  // only take turns with this one.
  plan.writer = n >= 2 && outputs.scenes > 0;
  plan.batch = overrides.batch_kib > 0 ? static_cast<std::size_t>(overrides.batch_kib) * 1024
                                       : TextStream::kBatchBytes;
  plan.formers = overrides.formers >= 0 ? static_cast<unsigned>(overrides.formers)
                                        : RecordFormers(n, outputs);
  // Once the stream has filled its first batch: a plant too small to gain
  // has ended by then.
  plan.formers_after = TextStream::kFirstBatch;
  // With a third processor the directions of new headings are worked out
  // ahead of the walk, on a thread of their own.
  plan.ahead = overrides.ahead >= 0 ? overrides.ahead == 1 : n >= 3;
  plan.ahead_from = kAheadFrom;
  if (known && segments < plan.ahead_from) plan.ahead = false;
  // The drawing split off the walk paid on no count of processors in the
  // whole-run benchmark (docs/performance.md): asked for alone.
  plan.split_drawing = overrides.split == 1;
  if (known && segments < plan.ahead_from) plan.split_drawing = false;
  plan.mesh = MeshThreadsFor(n, outputs);
  // A walk by modules is split where it paid: one record former or none,
  // and no mesh crew beside the two halves.
  plan.split_modules = overrides.split == 1 || (overrides.split != 0 && n >= 2 &&
                                                plan.formers <= 1 && plan.mesh.formers == 0);
  if (known && segments < plan.ahead_from) plan.split_modules = false;
  if (known && segments < static_cast<double>(plan.mesh.crew_after)) plan.mesh.formers = 0;
  return plan;
}

PlanOverrides ReadOverrides(const char* (*lookup)(const char* name),
                            void (*tell)(const char* line)) {
  PlanOverrides o;
  // Set and empty is not set, as a shell's VAR= reads.
  const auto read = [&](const char* name, long least, long most) -> long {
    const char* const text = lookup(name);
    if (text == nullptr || text[0] == '\0') return -1;
    const long n = WholeNumber(text, most);
    if (n >= least) return n;
    const std::string range = least == 0 && most == 1
                                  ? "0 or 1"
                                  : "a whole number from " + std::to_string(least) + " to " +
                                        std::to_string(most);
    const std::string line = std::string(name) + "=" + Quoted(text) + " is not " + range +
                             ": ignored";
    tell(line.c_str());
    return -1;
  };
  o.processors = static_cast<int>(read("ARBOLITH_PROCESSORS", 1, kMostProcessors));
  o.formers = static_cast<int>(read("ARBOLITH_FORMERS", 0, Crew::kMostWorkers));
  o.ahead = static_cast<int>(read("ARBOLITH_AHEAD", 0, 1));
  o.batch_kib = read("ARBOLITH_BATCH_KIB", 1, kMostBatchKib);
  o.split = static_cast<int>(read("ARBOLITH_SPLIT", 0, 1));
  return o;
}

const PlanOverrides& EnvironmentOverrides() {
  static const PlanOverrides overrides = ReadOverrides(EnvironmentValue, Complain);
  return overrides;
}

RunPlan PlanHere(const RunOutputs& outputs, double segments) {
  return PlanRun(outputs, UsableProcessors(), segments, EnvironmentOverrides());
}

}  // namespace arbolith
