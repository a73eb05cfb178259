// The files one console run writes, as its command line names them, or
// Plant.inc when it names none: the scene files (.inc, or standard output)
// take one stream of text, each mesh file (.glb, .obj) a writer of its own.
#ifndef ARBOLITH_DRIVER_CONSOLE_OUTPUTS_H
#define ARBOLITH_DRIVER_CONSOLE_OUTPUTS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "driver/console/arguments.h"
#include "driver/grower/forecast.h"
#include "model/fan_out.h"
#include "model/mesh_writer.h"
#include "platform/bytes.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace arbolith {


// Objects made in memory from malloc, not new: a refused new(nothrow)
// throws inside before it returns null, and the exception itself may find
// no memory.
struct Unmade {
  template <typename T>
  void operator()(T* object) const {
    object->~T();
    std::free(object);
  }
};
template <typename T>
using Made = std::unique_ptr<T, Unmade>;
// Null when refused.
template <typename T, typename... Args>
Made<T> Make(Args&&... args) {
  void* at = std::malloc(sizeof(T));
  return Made<T>(at != nullptr ? new (at) T(std::forward<Args>(args)...) : nullptr);
}

// Standard output as a scene file ("-o -"): its first failed write is
// told with the reason, as a named file's is, so a status of 1 never comes
// unexplained. A regular file there is written as a named scene file is,
// and cut back to its last whole record and the brace when a write is
// refused; a pipe or a terminal is written as the console is, so that a
// stop is not held by a reader that stalls.
class StandardOutputFile final : public ByteSink {
 public:
  StandardOutputFile();
  bool Put(const char* bytes, std::size_t n) override;

 private:
  OutputFile file_{1, "standard output"};  // used when a regular file
  DescriptorSink out_{1};
  bool told_ = false;  // a failure has been told
};

// The name of an .obj's material library: the .obj's own, its extension's
// letters o, b, j made m, t, l in the same case ("plant.obj" "plant.mtl",
// "PLANT.OBJ" "PLANT.MTL"), so that the libraries of two .obj files of one
// run are two files wherever the .obj files are; at out, which has room
// for the name and its terminator. obj ends in ".obj" in some case.
void MaterialsNameOf(const char* obj, char* out);

class RunFiles {
 public:
  // outputs: count of them, kept alive by the caller; none is Plant.inc.
  // mesh: the sides and the scale of every mesh file; threads: each mesh
  // writer's, as the run's plan gives them (RunPlan::mesh).
  RunFiles(const Output* outputs, std::size_t count, Memory& memory,
           const MeshOptions& mesh = MeshOptions(), const MeshThreads& threads = MeshThreads());
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  bool Scenes() const { return scenes_ > 0; }  // a scene file is named
  bool Meshes() const { return scenes_ < count_; }  // a mesh file is named
  // What takes the scene text, for the note of a large plant's size:
  // "in NAME", "on standard output", "in each of N scene files", or empty
  // when only mesh files are named.
  std::string SceneWhere() const;
  // Opens the scene files, in the order named, each failure told on
  // standard error; false when one did not open. Sink() is then where
  // their text goes: one file, all of them, or null when none opened.
  bool OpenScenes();
  ByteSink* Sink() { return sink_; }

  // Once the plant's size is known: opens each mesh file and begins its
  // writer, added to fan; a .glb the plant cannot fit is refused before its
  // open. Beside each .obj that opened, its material library is written
  // whole and kept open (and so held) until FinishMeshes(), so that no
  // other output of the run can be that file: one that is, opened before
  // or after it, is refused at its open and left as it was. A library
  // that cannot be written is told and fails the run, and its .obj is
  // written all the same, the bytes it would be beside it. False, told,
  // when one did not open or begin.
  bool OpenMeshes(const Forecast& forecast, SegmentFanOut& fan);
  // The same for a plant of at most most segments, count their text for
  // the refusal of a .glb they do not fit; each .obj begun is also added
  // to shapes, when given, for the book turtle's polygons and colours, and
  // each .glb where the plant may have them (shaped: at most triangles;
  // the .glb then checks its size as it grows, the caller having refused
  // a plant too large for it).
  bool OpenMeshes(std::uint64_t most, const char* count, SegmentFanOut& fan,
                  ShapeFanOut* shapes = nullptr, bool shaped = false,
                  std::uint64_t triangles = 0);
  // Ends every mesh file begun, each count of segments left out told, and
  // each that outgrew the segments it was opened for; grown: the plant
  // grew whole (or a stop ended it), else each is abandoned
  // (model/mesh_writer.h). True when every one is whole.
  bool FinishMeshes(bool grown);
  // True when some file takes the plant: a scene file opened or a mesh
  // file begun.
  bool AnyTaking() const { return sink_ != nullptr || begun_ > 0; }
  // True while a mesh file begun still takes its bytes.
  bool MeshTaking() const;

 private:
  struct Mesh;
  // Opens m's material library and writes it; false, told, when either fails.
  static bool OpenMaterials(Mesh& m);
  const Output* outputs_;
  std::size_t count_;
  std::size_t scenes_ = 0;  // of them .inc or standard output
  Memory& memory_;
  MeshOptions mesh_;
  MeshThreads threads_;  // of each mesh writer
  Made<OutputFile> files_[kMostOutputs];  // the scene files opened, in order
  StandardOutputFile standard_output_;
  ByteFanOut fan_;
  ByteSink* sink_ = nullptr;
  Made<Mesh> meshes_[kMostOutputs];
  bool meshes_good_ = true;  // every mesh file opened and began
  std::size_t begun_ = 0;    // mesh files begun, added to the fan
};

}  // namespace arbolith

#endif
