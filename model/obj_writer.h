// The plant as Wavefront OBJ (.obj), for the tools that read nothing else:
// the same cylinders as the .glb (model/cylinder.h), each written as
//   2 * sides positions   "v x y z": the start ring's, then the end ring's,
//                         which the sides and the caps share;
//   sides + 2 normals     "vn x y z": the sides' k = 0 .. sides - 1, then
//                         the start cap's and the end cap's;
//   sides quads, 2 caps   "f v//vn ...": side k the start ring's k and
//                         k + 1 and the end ring's k + 1 and k, each corner
//                         with its side's normal; the end cap, then the
//                         start cap, each with its own normal; all wound
//                         counter-clockwise seen from outside;
// every number six decimals exactly as the scene file writes its values
// (a negative one that rounds to zero as "0.000000"), the indices absolute
// from 1, all in one object "Plant" of the material "Bark" of the library
// the options name ("mtllib", "usemtl"; none without one). The book
// turtle's triangles (model/cylinder.h's TriangleVertices) come in the
// word's order among the cylinders, each 3 "v", 1 "vn" and one "f", and
// its colours as "usemtl ColourN" (N its index, at most 16: the palette's
// steps; "Bark" for 0). A plant of no
// kept segment is one point at the origin ("v", "p"), so that the file is
// a mesh every reader takes. Plain text with line feeds.
//
// Its material library, written beside it by the caller, is kMaterials.
#ifndef ARBOLITH_MODEL_OBJ_WRITER_H
#define ARBOLITH_MODEL_OBJ_WRITER_H

#include <cstdint>

#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "model/number_text_memo.h"
#include "model/shape_sink.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

// The material library of every .obj: the bark of the viewing scene
// (scene/view.pov's Arbolith_Bark_Colour, its middle brown, the .glb's
// base colour), diffuse and matt.
extern const char kMaterials[];

class ObjWriter final : public MeshWriter, public ShapeSink {
 public:
  // most: the most segments the caller will hand; it decides the sides
  // where the options do not. The options' materials outlive the writer.
  ObjWriter(ByteSink& sink, std::uint64_t most, const MeshOptions& options = {},
            Memory& memory = HeapMemory(), MeshThreads threads = {});
  ~ObjWriter() override;

  bool Begin() override;
  bool Finish() override;
  // The book turtle's shapes, in the word's order among the segments; from
  // the first on, every segment is formed in place.
  void PutColour(unsigned colour) override;
  void PutTriangle(const Point& a, const Point& b, const Point& c) override;
  // Triangles no mesh can hold (TriangleVertices), left out of the file.
  std::uint64_t TrianglesLeftOut() const { return triangles_left_out_; }

 private:
  // Segments a chunk of the crew: some 200 bytes of text a side each, so
  // that most of them are formed in its room.
  static unsigned ChunkOf(unsigned sides) { return 2600 / sides; }
  void PutInPlace(const Point& start, const Point& end, float radius) override;
  void FormChunk(Former& f, const Segment* segments, std::size_t n,
                 std::uint64_t first) const override;
  void TakeChunk(Former& f, const Segment* segments, std::size_t n, std::uint64_t first) override;
  // One kept segment's text, the file's kept segment number index, in the batch.
  void Keep(const MeshVertex* ring, std::uint64_t index);

  ByteSink& sink_;
  NumberTextMemo memo_;
  // Triangles written: each takes 3 positions and 1 normal before the
  // cylinders that follow it.
  std::uint64_t triangles_ = 0;
  std::uint64_t triangles_left_out_ = 0;
  const char* materials_;  // the mtllib's name, or null
};

}  // namespace arbolith

#endif
