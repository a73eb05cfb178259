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
//
// A plant of the book turtle's shapes (ExpectShapes) is laid out block by
// block instead: each block's vertices, cylinders' and triangles' (each
// triangle its three corners with the face's normal) in the word's order,
// then that block's own indices, padded to 4 bytes, grouped by material:
// one primitive for each material the block uses, all sharing the block's
// position and normal accessors. The materials are the .obj's (Bark for
// colour 0, ColourN for the palette's steps, 16 and above as 16), in
// order of their colour, those that triangles use double-sided, as a
// leaf is. A block closes when the next shape would take its vertices
// past 65,535, so memory holds one block's record of shapes, a byte each,
// and a few counts a block, whatever the plant's size; the JSON's room is
// reserved from the most vertices the segments and triangles announced
// could take, and a file that would pass 4 GiB is not finished as glTF.
#ifndef ARBOLITH_MODEL_GLB_WRITER_H
#define ARBOLITH_MODEL_GLB_WRITER_H

#include <cstdint>

#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "model/shape_sink.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class GlbWriter final : public MeshWriter, public ShapeSink {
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

  // Before Begin(): the book turtle's colours and at most triangles of its
  // polygons may come among the segments, and the file takes the layout
  // of blocks of their own indices. False, the layout unchanged, when the
  // writer's memory was refused.
  bool ExpectShapes(std::uint64_t triangles);
  // True when a plant of the book turtle of segments and triangles, of
  // the sides the options give it, fits a .glb: the least such a file
  // takes, for a refusal before any file opens.
  static bool FitsShapes(std::uint64_t segments, std::uint64_t triangles,
                         const MeshOptions& options = {});

  bool Begin() override;
  bool Finish() override;
  // Only after ExpectShapes(); a triangle before it outgrows the file.
  void PutColour(unsigned colour) override;
  void PutTriangle(const Point& a, const Point& b, const Point& c) override;
  std::uint64_t Triangles() const { return triangles_; }
  // Triangles no mesh can hold (TriangleVertices), left out of the file.
  std::uint64_t TrianglesLeftOut() const { return triangles_left_out_; }

  // Bytes of the file so far.
  unsigned long long Size() const { return batch_.Size(); }

 private:
  struct Box {
    Point lo;
    Point hi;
    // Widened to hold b. Only a strictly lower or higher bound replaces
    // one: of equal bounds (a -0 and a 0) the first one kept stays.
    void Widen(const Box& b) {
      lo.x = b.lo.x < lo.x ? b.lo.x : lo.x;
      lo.y = b.lo.y < lo.y ? b.lo.y : lo.y;
      lo.z = b.lo.z < lo.z ? b.lo.z : lo.z;
      hi.x = b.hi.x > hi.x ? b.hi.x : hi.x;
      hi.y = b.hi.y > hi.y ? b.hi.y : hi.y;
      hi.z = b.hi.z > hi.z ? b.hi.z : hi.z;
    }
  };
  void PutInPlace(const Point& start, const Point& end, float radius) override;
  // Segments of one block: as many as 65,536 vertices hold, less one so
  // that no index is 65,535 (which glTF forbids).
  static unsigned BlockOf(unsigned sides) { return 65535 / VerticesOf(sides); }
  static unsigned long long RoomOf(std::uint64_t blocks);
  void EndBlock();
  bool Describe(unsigned long long vertices, unsigned long long indices);

  // The materials of the book turtle's colours: 0 the bark, 1 to 16 the
  // palette's steps.
  static constexpr unsigned kMaterials = 17;
  // The shapes of a block the most vertices hold: triangles, three each.
  static constexpr unsigned kMostItems = 65535 / 3;
  // A block of the shapes layout: its vertices and each material's indices.
  struct ShapesBlock {
    std::uint32_t vertices;
    std::uint32_t indices[kMaterials];
  };
  static unsigned long long ShapesRoomOf(std::uint64_t blocks);
  static std::uint64_t ShapesBlocksFor(std::uint64_t segments, std::uint64_t triangles,
                                       unsigned sides);
  // Room for a shape of vertices and indices in the block, closing the
  // one being filled when it has none; false, over_ set, when the file
  // has no room for it.
  bool Open(unsigned vertices, unsigned indices);
  // The shape's vertices into the file and its record into the block's.
  void Take(const MeshVertex* vertices, unsigned n, unsigned indices, const Box& b, bool triangle);
  void EndShapesBlock();
  bool DescribeShapes();

  bool shapes_ = false;            // the layout of blocks of their own indices
  std::uint8_t* items_ = nullptr;  // the block's shapes: material, 0x80 for a triangle
  ShapesBlock* shaped_ = nullptr;  // every block's, blocks_most_ of them
  unsigned items_in_block_ = 0;
  unsigned material_ = 0;           // of the shapes from here on
  std::uint32_t used_ = 0;          // materials any block uses, a bit each
  std::uint32_t two_sided_ = 0;     // materials a triangle uses
  unsigned long long bytes_ = 0;    // of the binary chunk so far, the blocks' indices counted
  unsigned long long pending_ = 0;  // index bytes of the block being filled
  std::uint64_t triangles_ = 0;
  std::uint64_t triangles_left_out_ = 0;

  ByteSink& sink_;
  unsigned block_;               // segments a block
  std::uint64_t most_segments_;  // announced
  std::uint64_t blocks_most_;    // blocks the JSON has room for
  unsigned long long room_;      // bytes of the JSON's room, a multiple of 4
  Box* boxes_ = nullptr;         // each ended block's bounds, blocks_most_ of them
  std::uint64_t blocks_ = 0;     // blocks ended
  unsigned inblock_ = 0;         // segments in the block being filled
  Box box_{};                    // its bounds so far
};

}  // namespace arbolith

#endif
