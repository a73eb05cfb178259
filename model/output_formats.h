// The output formats, one row each: what a file's name asks for by its
// extension, whether its file must be seekable, how large a plant it can
// hold, and how its writer is made. Every face (the console, the page, the
// page's exports) asks this table, so that a new format is its writer and
// its row.
#ifndef ARBOLITH_MODEL_OUTPUT_FORMATS_H
#define ARBOLITH_MODEL_OUTPUT_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "model/shape_sink.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

enum class Format {
  kScene,  // .inc: the POV-Ray include, as Plant.inc
  kGlb,    // .glb: glTF 2.0 binary
  kObj,    // .obj: Wavefront OBJ, with its material library (.mtl) beside it
};

// A mesh writer made in memory from malloc, not new: a refused new(nothrow)
// throws inside before it returns null, and the exception itself may find
// no memory.
struct MeshWriterFree {
  void operator()(MeshWriter* writer) const;
};
using MeshWriterHandle = std::unique_ptr<MeshWriter, MeshWriterFree>;

struct OutputFormat {
  Format format;
  const char* extension;  // ".inc": the name's end, in lower case
  // Finished by writing its start again, which a pipe or a device cannot
  // take; why, as the refusal of one says it ("a .glb is finished by
  // writing its start again"), or null when any sink takes it.
  const char* seekable;
  // What bounds its size, as the refusal of too large a plant ends ("a
  // .glb (4 GiB at most)"), or null when any plant fits.
  const char* bound;
  // True when a plant of at most most segments, with the options' sides,
  // fits the file; null when any does.
  bool (*fits)(std::uint64_t most, const MeshOptions& options);
  // The writer's bytes and its making at at (that many bytes from malloc),
  // for a plant of at most most segments; null for the scene file, whose
  // files share one text stream and one scene writer made by the run.
  std::size_t writer_bytes;
  MeshWriter* (*make)(void* at, ByteSink& sink, std::uint64_t most, const MeshOptions& options,
                      Memory& memory, const MeshThreads& threads);
  // The writer as the book turtle's polygons and colours take it, or null
  // when the format holds none of them.
  ShapeSink* (*shapes)(MeshWriter& writer);
  // Cut back to its last whole line when a write is refused: a text cut
  // inside a line (an .obj's) would end on a number cut short, a face that
  // names another vertex, a vertex elsewhere; cut back, it holds whole
  // vertices and faces of vertices before them, as a refused scene file
  // holds whole records. A .glb needs no cut: without its head no tool
  // takes it.
  bool whole_lines;
  // The companion file written beside it, its extension's letters in place
  // of the format's ("mtl": the .obj's material library), or null.
  const char* companion;
};

// The row of format.
const OutputFormat& RowOf(Format format);
// The rows, in the order the refusal of another extension names them.
const OutputFormat* OutputFormats(std::size_t* count);

// The format a file's name asks for by its extension (in any case, after
// at least one other character); false when it has none of the table's.
bool FormatOf(const char* name, Format* format);
// The table's extensions as a refusal lists them: ".inc, .glb or .obj".
std::string ExtensionsText();

// True when a plant of at most most segments fits a file of format.
bool Fits(Format format, std::uint64_t most, const MeshOptions& options = {});
// The most segments, at most most, that a file of format holds: most
// itself when it fits.
std::uint64_t MostFitting(Format format, std::uint64_t most, const MeshOptions& options = {});

// The writer of a mesh format for a plant of at most most segments into
// sink (seekable where the row says so); null when its memory was refused.
// Precondition: format is not Format::kScene.
MeshWriterHandle MakeMeshWriter(Format format, ByteSink& sink, std::uint64_t most,
                                const MeshOptions& options = {}, Memory& memory = HeapMemory(),
                                const MeshThreads& threads = {});

}  // namespace arbolith

#endif
