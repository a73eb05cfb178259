// The page's growth: one request grown by the grower the console uses
// (driver/grower/growth.h), its scene file handed to the page as it is written,
// its echo kept, and its first segments kept for the 3-D view.
#ifndef ARBOLITH_WEB_GROWTH_PAGE_H
#define ARBOLITH_WEB_GROWTH_PAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/grower/answers.h"
#include "driver/grower/run_plan.h"
#include "model/cylinder.h"
#include "model/output_formats.h"
#include "model/turtle.h"
#include "platform/bytes.h"

namespace arbolith {

// One drawn segment, the floats exactly as the turtle drew them.
struct ViewSegment {
  Point start;   // scene units
  Point end;     // scene units
  float radius;  // scene units
};

// Told of the growth every GrowthWatch::kEvery segments.
class PageWatch {
 public:
  // drawn: segments so far; bytes: of the scene file written so far.
  virtual void Progress(std::uint64_t drawn, unsigned long long bytes) = 0;

 protected:
  ~PageWatch() = default;
};

// One triangle of a polygon, the floats as the turtle drew them, and its
// colour index (0 to 255) as a float.
struct ViewTriangle {
  Point a;  // scene units
  Point b;
  Point c;
  float colour;
};

struct PageGrowth {
  std::string echo;                   // the console's text between the depth prompt and "\nexit: "
  std::vector<ViewSegment> segments;  // the first ones drawn, up to the number asked to keep
  // For an L-system: the colour index of each segment kept, and the first
  // triangles of its polygons, as many as segments are kept at most.
  std::vector<std::uint8_t> colours;
  std::vector<ViewTriangle> triangles;
  std::uint64_t drawn = 0;            // segments drawn in all
  bool stopped = false;               // ended at the limit, before the whole plant
  bool file_complete = false;         // every byte of the scene file reached the sink
  // Memory ran out: the branch stack could not grow, and the plant lacks
  // its rest; or there was no room for the file's buffer, and nothing grew.
  bool starved = false;
  // The box around every finite segment's ends, widened by its radius;
  // lo > hi on some axis when there is none.
  Point lo{1, 1, 1};
  Point hi{0, 0, 0};
};

// The options of every mesh file of the page. Its .obj is downloaded as
// Plant.obj, and names the material library the console would write beside
// it, Plant.mtl: the bytes of "arbolith -o Plant.obj". The library itself is
// the console's to write; the .glb names none.
inline MeshOptions PageMeshOptions() {
  MeshOptions options;
  options.materials = "Plant.mtl";
  return options;
}

// The plan of a page's file of format: one processor's, whatever the
// machine and its environment. The page grows on its worker alone: a
// WebAssembly build has no threads, and no page asks the environment.
inline RunPlan PagePlan(Format format) {
  RunOutputs outputs = kNoOutputs;
  outputs.Add(format);
  return PlanRun(outputs, 1);
}

struct PageMesh {
  std::uint64_t drawn = 0;     // segments drawn in all
  std::uint64_t kept = 0;      // of them in the file
  std::uint64_t left_out = 0;  // of them no mesh can hold (model/cylinder.h)
  bool stopped = false;        // ended at the limit, before the whole plant
  bool whole = false;          // every byte reached the sink and the file is complete
  bool starved = false;        // memory ran out: no buffer, or the branch stack could not grow
};

// Grows the answers' plant into a mesh file of format (not the scene's)
// on file, seekable where its row says so (model/output_formats.h): the
// bytes the console program writes for the same answers with -o. It stops at limit as GrowForPage does, so that the
// mesh of a stopped plant holds the very segments of its scene file; the
// echo is dropped.
PageMesh ExportForPage(Answers& answers, Format format, ByteSink& file, std::uint64_t limit,
                       PageWatch* watch);

// Grows the answers' plant into file (the header, the records and the closing brace,
// CR LF, the bytes the console program writes for the same answers). The
// growth stops after the first segment at or past limit that is a multiple
// of GrowthWatch::kEvery, with the file closed as a whole one: what a stop
// request does at the console. watch may be null.
PageGrowth GrowForPage(Answers& answers, ByteSink& file, std::size_t keep, std::uint64_t limit,
                       PageWatch* watch);

}  // namespace arbolith

#endif
