#include "driver/console/outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "model/glb_writer.h"
#include "model/obj_writer.h"
#include "model/output_formats.h"
#include "model/scene_writer.h"
#include "platform/system.h"

namespace arbolith {

struct RunFiles::Mesh {
  explicit Mesh(const char* name) : file(name) {}
  ~Mesh() {
    materials.reset();
    std::free(materials_name);
  }
  OutputFile file;
  MeshWriterHandle writer;  // once the file opened
  bool begun = false;       // the writer began, and takes the segments
  // An .obj's material library, once the .obj opened: its path, and the
  // file, written whole and held open until the meshes are finished.
  char* materials_name = nullptr;
  Made<OutputFile> materials;
};

namespace {

// "arbolith: NAME" and the count's line on standard error, formed without
// the heap: it may be told when memory is short.
void Tell(const char* name, const char* format, std::uint64_t count) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%.300s", name);
  if (n < 0) return;
  std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), format,
                static_cast<unsigned long long>(count));
  Complain(line);
}

}  // namespace

void MaterialsNameOf(const char* obj, char* out) {
  const std::size_t n = std::strlen(obj);
  std::memcpy(out, obj, n + 1);
  const char kObj[] = "obj", kMtl[] = "mtl";
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = obj[n - 3 + i];
    out[n - 3 + i] = c == kObj[i] ? kMtl[i] : static_cast<char>(kMtl[i] - 'a' + 'A');
  }
}

StandardOutputFile::StandardOutputFile() {
  file_.EndOnRefusal(SceneWriter::kHeaderBytes, SceneWriter::kEnding);
}

bool StandardOutputFile::Put(const char* bytes, std::size_t n) {
  if (file_.Seekable()) return file_.Put(bytes, n);  // it tells its own failure
  if (out_.Put(bytes, n)) return true;
  if (!told_) {
    told_ = true;
    // A stop drops what a stalled reader has not taken (platform/system.h):
    // the system's word for that, "Interrupted system call", would read
    // as a fault.
    char line[512];
    if (StopRequested() && errno == EINTR) {
      std::snprintf(line, sizeof line,
                    "standard output: stopped while its reader held it full; the rest of the "
                    "plant was dropped");
    } else {
      std::snprintf(line, sizeof line, "standard output: %s", std::strerror(errno));
    }
    Complain(line);
  }
  return false;
}

RunFiles::RunFiles(const Output* outputs, std::size_t count, Memory& memory,
                   const MeshOptions& mesh, const MeshThreads& threads)
    : outputs_(outputs), count_(count), memory_(memory), mesh_(mesh), threads_(threads) {
  for (std::size_t i = 0; i < count; ++i) {
    if (outputs[i].format == Format::kScene) ++scenes_;
  }
}

RunFiles::~RunFiles() = default;

std::string RunFiles::SceneWhere() const {
  if (scenes_ > 1) return "in each of " + std::to_string(scenes_) + " scene files";
  for (std::size_t i = 0; i < count_; ++i) {
    if (outputs_[i].format != Format::kScene) continue;
    if (std::strcmp(outputs_[i].name, "-") == 0) return "on standard output";
    return "in " + std::string(outputs_[i].name);
  }
  return "";
}

bool RunFiles::OpenScenes() {
  bool all = true;
  ByteSink* only = nullptr;
  std::size_t opened = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const Output& o = outputs_[i];
    if (o.format != Format::kScene) continue;
    ByteSink* sink = nullptr;
    if (std::strcmp(o.name, "-") == 0) {
      // A closed one was given the null device by the start of the
      // process: the text would vanish, and the run would say it was
      // written.
      if (StandardOutputWasClosed()) {
        Complain("standard output is closed");
      } else if (StandardOutputIsStandardError()) {
        // As a named file that is standard error is refused.
        Complain("standard output is also standard error");
      } else {
        sink = &standard_output_;
      }
    } else {
      files_[i] = Make<OutputFile>(o.name);
      if (files_[i] == nullptr) {
        Complain("not enough memory");
      } else if (files_[i]->Opened()) {
        files_[i]->EndOnRefusal(SceneWriter::kHeaderBytes, SceneWriter::kEnding);
        sink = files_[i].get();
      }
    }
    if (sink == nullptr) {
      all = false;
      continue;
    }
    fan_.Add(*sink);
    only = sink;
    ++opened;
  }
  // One file takes the text directly: nothing between the stream and it.
  sink_ = opened == 1 ? only : opened > 1 ? &fan_ : nullptr;
  return all;
}

bool RunFiles::OpenMeshes(const Forecast& forecast, SegmentFanOut& fan) {
  char count[kCountRoom];
  PutCount(forecast, count);
  return OpenMeshes(MostSegments(forecast.segments), count, fan);
}

bool RunFiles::OpenMeshes(std::uint64_t most, const char* count, SegmentFanOut& fan,
                          ShapeFanOut* shapes, bool shaped, std::uint64_t triangles) {
  shaped = shaped && shapes != nullptr;
  for (std::size_t i = 0; i < count_; ++i) {
    const Output& o = outputs_[i];
    if (o.format == Format::kScene) continue;
    const OutputFormat& row = RowOf(o.format);
    // A .glb of shapes checks its size as it grows; its caller refused the
    // plants it cannot hold.
    const bool glb_shaped = shaped && o.format == Format::kGlb;
    if (!glb_shaped && !Fits(o.format, most, mesh_)) {
      char line[512];
      std::snprintf(line, sizeof line, "%.300s: the plant's %s segments do not fit %s", o.name,
                    count, row.bound);
      Complain(line);
      meshes_good_ = false;
      continue;
    }
    meshes_[i] = Make<Mesh>(o.name);
    Mesh* m = meshes_[i].get();
    // Named, as a failed write is: of several files, the one that stays
    // empty or missing is the one told.
    if (m == nullptr) {
      Tell(o.name, ": not enough memory", 0);
      meshes_good_ = false;
      continue;
    }
    if (!m->file.Opened()) {
      meshes_good_ = false;
      continue;
    }
    if (row.whole_lines) m->file.EndOnRefusal(0, "");
    MeshOptions options = mesh_;
    if (row.companion != nullptr) {
      m->materials_name = static_cast<char*>(std::malloc(std::strlen(o.name) + 1));
      if (m->materials_name == nullptr) {
        Tell(o.name, ": not enough memory", 0);
        meshes_good_ = false;
        continue;
      }
      MaterialsNameOf(o.name, m->materials_name);
      if (!OpenMaterials(*m)) meshes_good_ = false;
      options.materials = FileNameOf(m->materials_name);
    }
    m->writer = MakeMeshWriter(o.format, m->file, most, options, memory_, threads_);
    if (m->writer != nullptr && glb_shaped && m->writer->Ready() &&
        !static_cast<GlbWriter&>(*m->writer).ExpectShapes(triangles)) {
      m->writer.reset();
    }
    if (m->writer == nullptr || !m->writer->Ready()) {
      Tell(o.name, ": not enough memory", 0);
      m->writer.reset();
      meshes_good_ = false;
      continue;
    }
    if (!m->writer->Begin()) {  // the file told why
      meshes_good_ = false;
      continue;
    }
    fan.Add(*m->writer);
    ShapeSink* const shape_sink = row.shapes != nullptr ? row.shapes(*m->writer)
                                  : glb_shaped         ? &static_cast<GlbWriter&>(*m->writer)
                                                       : nullptr;
    if (shape_sink != nullptr && shapes != nullptr) shapes->Add(*shape_sink);
    m->begun = true;
    ++begun_;
  }
  return meshes_good_;
}

bool RunFiles::OpenMaterials(Mesh& m) {
  m.materials = Make<OutputFile>(m.materials_name);
  if (m.materials == nullptr) {
    Tell(m.materials_name, ": not enough memory", 0);
    return false;
  }
  // A refused write is told by the file, and the run fails; the library
  // is cut back to its last whole line, as its .obj is, so that no colour
  // is read from a number cut short.
  if (!m.materials->Opened()) return false;
  m.materials->EndOnRefusal(0, "");
  return m.materials->Put(kMaterials, std::strlen(kMaterials));
}

bool RunFiles::MeshTaking() const {
  for (std::size_t i = 0; i < count_; ++i) {
    const Mesh* m = meshes_[i].get();
    if (m != nullptr && m->begun && m->writer->Taking()) return true;
  }
  return false;
}

bool RunFiles::FinishMeshes(bool grown) {
  bool all = meshes_good_;
  for (std::size_t i = 0; i < count_; ++i) {
    Mesh* m = meshes_[i].get();
    if (m != nullptr && m->materials != nullptr && !m->materials->Close()) all = false;
    if (m == nullptr || m->writer == nullptr) continue;
    // A writer that could not begin is finished too: its file is closed
    // and stays without a head.
    if (!grown) m->writer->Abandon();
    const bool whole = m->writer->Finish();
    // Said, so that a file no tool opens is not a riddle: its head is
    // left out, not lost.
    if (!grown && m->begun && outputs_[i].format == Format::kGlb) {
      Tell(outputs_[i].name,
           ": left without its head, so that no tool takes it for glTF: the plant did not grow "
           "whole",
           0);
    }
    all = all && whole;
    if (m->writer->Outgrown()) {
      Tell(outputs_[i].name,
           ": the plant outgrew the segments and shapes the file was opened for, or a .glb's "
           "4 GiB (its size allows no more): it is not finished as glTF",
           0);
    }
    const std::uint64_t left = m->writer->LeftOut();
    if (left > 0) {
      Tell(outputs_[i].name,
           left == 1 ? ": %llu segment left out: no mesh holds a segment of no length, of no "
                       "radius or with a value that is not finite"
                     : ": %llu segments left out: no mesh holds a segment of no length, of no "
                       "radius or with a value that is not finite",
           left);
    }
    if (whole && m->writer->Kept() == 0) {
      Tell(outputs_[i].name, ": no segment to mesh: the file holds one point at the origin", 0);
    }
  }
  return all;
}

}  // namespace arbolith
