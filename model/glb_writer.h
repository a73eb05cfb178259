// The plant as glTF 2.0 binary (.glb): plain triangles, no extension.
//
// The file is the 12-byte header, the JSON chunk and the binary chunk. The
// binary chunk holds every kept segment's vertices (model/cylinder.h), in
// drawing order, each its position and its normal interleaved (six floats,
// 24 bytes), then one block's triangle indices (16 bits), which every
// block of up to 65,536 vertices shares: the mesh has one primitive a
// block, each with its own position accessor and its bounds, and its own
// normal accessor. A plant of which no segment is kept is one point at the
// origin (a primitive of mode POINTS), so that its file is a mesh that
// every reader takes, not a scene that some refuse as empty. The JSON
// needs counts and bounds known only at the end, yet comes first: its
// room is reserved from the most segments the caller announces, written
// as zeros, and filled in by seeking back once the body is out, padded
// with spaces. The header, with the magic "glTF", is written last of all,
// so a file whose writing failed or was killed is never taken for glTF.
#ifndef ARBOLITH_MODEL_GLB_WRITER_H
#define ARBOLITH_MODEL_GLB_WRITER_H

#include <cstdint>

#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class GlbWriter final : public MeshWriter {
 public:
  // most: the most segments the caller will hand (the plant's size): it
  // decides the sides and the JSON's room. The sink must be seekable.
  // writer: its batches may be written by a thread of their own. Its
  // positions are formed in place: handed over to other processors they
  // cost more than they take (docs/performance.md). batch: a write's
  // bytes, as MeshThreads::batch.
  // options: the sides and the scale (its material library is the .obj's).
  GlbWriter(ByteSink& sink, std::uint64_t most, const MeshOptions& options = {},
            Memory& memory = HeapMemory(), bool writer = false,
            std::size_t batch = ByteBatch::kBytes);
  ~GlbWriter() override;

  // True when a plant of most segments, of the sides the options give it,
  // fits a .glb (its lengths are 32-bit: at most 4 GiB, some 7.4 million
  // segments of six sides, 3.7 million of twelve).
  static bool Fits(std::uint64_t most, const MeshOptions& options = {});

  bool Begin() override;
  bool Finish() override;

  // Bytes of the file so far.
  unsigned long long Size() const { return batch_.Size(); }

 private:
  struct Box {
    Point lo;
    Point hi;
  };
  void PutInPlace(const Point& start, const Point& end, float radius) override;
  // Segments of one block: as many as 65,536 vertices hold, less one so
  // that no index is 65,535 (which glTF forbids).
  static unsigned BlockOf(unsigned sides) { return 65535 / VerticesOf(sides); }
  static unsigned long long RoomOf(std::uint64_t blocks);
  void EndBlock();
  bool Describe(unsigned long long vertices, unsigned long long indices);

  ByteSink& sink_;
  unsigned block_;               // segments a block
  std::uint64_t blocks_most_;    // blocks the JSON has room for
  unsigned long long room_;      // bytes of the JSON's room, a multiple of 4
  Box* boxes_ = nullptr;         // each ended block's bounds, blocks_most_ of them
  std::uint64_t blocks_ = 0;     // blocks ended
  unsigned inblock_ = 0;         // segments in the block being filled
  Box box_{};                    // its bounds so far
};

}  // namespace arbolith

#endif
