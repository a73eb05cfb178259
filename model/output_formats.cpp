/*
 * A constant table holds one row of facts and function pointers per output format, and the lookups
 * below read it. A name's extension leads to a Format, RowOf turns that into a row, and the row's
 * function pointers answer whether a plant fits and construct the writer. Writers are built in
 * malloc storage and handed out in a handle whose deleter destroys and frees them, so construction
 * and release must stay paired.
 */
#include "model/output_formats.h"

#include <cstring>
#include <new>

#include "model/glb_writer.h"
#include "model/obj_writer.h"

namespace arbolith {
namespace {

MeshWriter* MakeGlb(void* at, ByteSink& sink, std::uint64_t most, const MeshOptions& options,
                    Memory& memory, const MeshThreads& threads) {
  // Formed in place, its batches at most written by a thread of their own
  // (model/glb_writer.h).
  return new (at) GlbWriter(sink, most, options, memory, threads.writer, threads.batch);
}

MeshWriter* MakeObj(void* at, ByteSink& sink, std::uint64_t most, const MeshOptions& options,
                    Memory& memory, const MeshThreads& threads) {
  return new (at) ObjWriter(sink, most, options, memory, threads);
}

// The downcast holds only for a writer that MakeObj built. Converting the ObjWriter to its second
// base then adjusts the address, which a reinterpreting cast would not do.
ShapeSink* ObjShapes(MeshWriter& writer) { return &static_cast<ObjWriter&>(writer); }

bool GlbFits(std::uint64_t most, const MeshOptions& options) {
  return GlbWriter::Fits(most, options);
}

// Each row's byte count must be the size of the class its make function constructs, since
// MakeMeshWriter allocates exactly that much. Row order is also the order ExtensionsText lists.
const OutputFormat kFormats[] = {
    // The scene files keep their own ending on a refusal (SceneWriter::kEnding).
    {Format::kScene, ".inc", nullptr, nullptr, nullptr, 0, nullptr, nullptr, false, nullptr},
    {Format::kGlb, ".glb", "a .glb is finished by writing its start again",
     "a .glb (4 GiB at most)", GlbFits, sizeof(GlbWriter), MakeGlb, nullptr, false, nullptr},
    {Format::kObj, ".obj", nullptr, nullptr, nullptr, sizeof(ObjWriter), MakeObj, ObjShapes, true,
     "mtl"},
};
constexpr std::size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void MeshWriterFree::operator()(MeshWriter* writer) const {
  // The virtual destructor runs the derived writer's cleanup before its storage goes. Freeing
  // through this pointer relies on MeshWriter sitting at the start of the block, so keep it the
  // first base.
  writer->~MeshWriter();
  std::free(writer);
}

const OutputFormat& RowOf(Format format) {
  for (const OutputFormat& row : kFormats) {
    if (row.format == format) return row;
  }
  return kFormats[0];  // every format has its row
}

const OutputFormat* OutputFormats(std::size_t* count) {
  *count = kFormatCount;
  return kFormats;
}

bool FormatOf(const char* name, Format* format) {
  const std::size_t n = std::strlen(name);
  for (const OutputFormat& row : kFormats) {
    const std::size_t e = std::strlen(row.extension);
    // A bare ".obj" is refused; "a.OBJ" compares its last four characters, from index 1.
    if (n <= e) continue;
    bool same = true;
    for (std::size_t i = 0; i < e && same; ++i) same = Lower(name[n - e + i]) == row.extension[i];
    if (same) {
      *format = row.format;
      return true;
    }
  }
  return false;
}

std::string ExtensionsText() {
  std::string text;
  for (std::size_t i = 0; i < kFormatCount; ++i) {
    if (i > 0) text += i + 1 < kFormatCount ? ", " : " or ";
    text += kFormats[i].extension;
  }
  return text;
}

bool Fits(Format format, std::uint64_t most, const MeshOptions& options) {
  const OutputFormat& row = RowOf(format);
  return row.fits == nullptr || row.fits(most, options);
}

std::uint64_t MostFitting(Format format, std::uint64_t most, const MeshOptions& options) {
  if (Fits(format, most, options)) return most;
  // A smaller plant never takes more room: the largest that fits is found
  // by halving.
  std::uint64_t lo = 0, hi = most;  // Fits(lo), not Fits(hi)
  // With most 10 and room for 6, the pair (lo, hi) goes (0, 10), (5, 10), (5, 7), (6, 7) and gives
  // 6. Zero is taken to fit without being tested.
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (Fits(format, mid, options) ? lo : hi) = mid;
  }
  return lo;
}

MeshWriterHandle MakeMeshWriter(Format format, ByteSink& sink, std::uint64_t most,
                                const MeshOptions& options, Memory& memory,
                                const MeshThreads& threads) {
  const OutputFormat& row = RowOf(format);
  void* at = std::malloc(row.writer_bytes);
  if (at == nullptr) return nullptr;
  return MeshWriterHandle(row.make(at, sink, most, options, memory, threads));
}

}  // namespace arbolith
