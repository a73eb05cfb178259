#include "driver/console/run_threads.h"

#include "platform/thread.h"

namespace arbolith {
namespace {

// With a second processor the file is written, and the records are
// formed, while the next segments are drawn; on one, the threads would
// only take turns with this one.
bool Alongside() { return UsableProcessors() >= 2; }
}  // namespace

TextStream::Writes WritesHere() {
  return Alongside() ? TextStream::Writes::kAlongside : TextStream::Writes::kInPlace;
}
SceneWriter::Forms FormsHere() {
  return Alongside() ? SceneWriter::Forms::kAlongside : SceneWriter::Forms::kInPlace;
}

// From four processors on, the records are formed on every processor the
// drawing and the writing leave free, up to three: each costs memory of
// its own, and the peak must stay below 8 MiB. Beside a mesh file one
// forms them, as on two or three processors: a mesh file's writer holds
// memory of its own, and the drawing, which forms the mesh in place, is
// then the slowest stage whatever the count (docs/performance.md has the
// peaks). -DARBOLITH_FORMERS=N builds another count, to measure it again.
unsigned FormersHere(bool meshes) {
#ifdef ARBOLITH_FORMERS
  (void)meshes;
  return ARBOLITH_FORMERS;
#else
  const unsigned n = UsableProcessors();
  if (meshes) return 1;
  return n > 3 ? (n - 2 < 3 ? n - 2 : 3) : 1;
#endif
}

}  // namespace arbolith
