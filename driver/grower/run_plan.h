// The run's plan: every thread a run may start beside the drawing, and
// every batch its files are written in, decided once, from the processors
// the run may use, the files it writes and the plant's size where it is
// known, and handed down as plain values to the stream, the writers and
// the growth. The threads are only ever ways to the same bytes: no plan
// changes what a file or the echo holds.
#ifndef ARBOLITH_DRIVER_GROWER_RUN_PLAN_H
#define ARBOLITH_DRIVER_GROWER_RUN_PLAN_H

#include <cstddef>
#include <cstdint>

#include "model/mesh_writer.h"
#include "model/output_formats.h"
#include "model/scene_writer.h"
#include "model/text_stream.h"

namespace arbolith {

// What a run writes.
struct RunOutputs {
  std::size_t scenes = 1;  // scene files (standard output among them); they share one stream
  std::size_t glb = 0;     // .glb files
  std::size_t obj = 0;     // .obj files
  void Add(Format format) {
    if (format == Format::kScene) ++scenes;
    if (format == Format::kGlb) ++glb;
    if (format == Format::kObj) ++obj;
  }
  std::size_t Count() const { return scenes + glb + obj; }
};
// No file yet: Add() names each.
constexpr RunOutputs kNoOutputs = {0, 0, 0};

// The plant's size, when the plan is made before it is known.
constexpr double kUnforeseen = -1;

// The environment's word over the plan (ReadOverrides()); a negative
// value leaves the plan's own.
struct PlanOverrides {
  int processors = -1;  // ARBOLITH_PROCESSORS: those the plan assumes, 1 to kMostProcessors
  int formers = -1;     // ARBOLITH_FORMERS: the scene's record formers, 0 to Crew::kMostWorkers
  int ahead = -1;       // ARBOLITH_AHEAD: the walk ahead, 0 off or 1 on
  long batch_kib = -1;  // ARBOLITH_BATCH_KIB: the scene text's batch, 1 to kMostBatchKib KiB
  int split = -1;       // ARBOLITH_SPLIT: the drawing split off the walk, 0 off or 1 on
};
constexpr int kMostProcessors = 1024;
constexpr long kMostBatchKib = 65536;

// A plan made by hand (RunPlan{}) starts no thread.
struct RunPlan {
  // The scene text's stream.
  bool writer = false;  // its batches written by a thread of their own
  std::size_t batch = TextStream::kBatchBytes;  // bytes a write, past the first batch
  // The scene file's records: 0 formed in place, between the draws; 1 on
  // a thread of their own; more, by a crew of that many.
  unsigned formers = 0;
  // The stream's bytes in place before they start (SceneWriter's after).
  unsigned long long formers_after = 0;
  // The seed's walk: the directions of new headings worked out ahead on
  // a thread of their own, from a plant of ahead_from segments.
  bool ahead = false;
  double ahead_from = 0;
  // The drawing's end points computed on a thread of their own, while
  // the walk and the echo go on, on another; from a plant of ahead_from
  // segments, as the walk ahead.
  bool split_drawing = false;
  // The same for a walk that goes module by module (an L-system whose
  // modules carry parameters, or whose productions choose or test): its
  // walk is the costlier half, and the split paid beside one record
  // former and lost beside a crew of them (docs/performance.md).
  bool split_modules = false;
  // Each mesh file's: its formers, its writer thread, its batch, and the
  // kept segments formed in place before its crew starts.
  MeshThreads mesh;

  TextStream::Writes Writes() const {
    return writer ? TextStream::Writes::kAlongside : TextStream::Writes::kInPlace;
  }
  SceneWriter::Forms Forms() const {
    return formers > 0 ? SceneWriter::Forms::kAlongside : SceneWriter::Forms::kInPlace;
  }
  // formers as SceneWriter takes them: at least one, alongside.
  unsigned Formers() const { return formers > 0 ? formers : 1; }
  // True when the walk ahead starts for a plant of that many segments.
  bool AheadFor(double segments) const { return ahead && segments >= ahead_from; }
  // True when the drawing is split off the walk for a plant of that many,
  // grown by a walk that goes module by module or not.
  bool SplitFor(double segments, bool by_modules = false) const {
    return (split_drawing || (by_modules && split_modules)) && segments >= ahead_from;
  }
};

// The plan for a run writing outputs on processors (0 counts as 1), for a
// plant of segments (kUnforeseen when it is not known yet: the thresholds
// then decide as it grows), with overrides applied.
RunPlan PlanRun(const RunOutputs& outputs, unsigned processors, double segments = kUnforeseen,
                const PlanOverrides& overrides = PlanOverrides());

// The overrides of the environment, read once, on the first call: each
// variable that is set, not empty and out of its range or not a whole
// number is left out, told in one line on standard error.
const PlanOverrides& EnvironmentOverrides();
// The same from any lookup of a variable's value (null: not set); each
// bad value is told through tell.
PlanOverrides ReadOverrides(const char* (*lookup)(const char* name),
                            void (*tell)(const char* line));

// The plan of a console run: the usable processors, with the
// environment's overrides.
RunPlan PlanHere(const RunOutputs& outputs, double segments = kUnforeseen);

}  // namespace arbolith

#endif
