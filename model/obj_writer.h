// The plant as Wavefront OBJ (.obj), for the tools that read nothing else:
// the same cylinders as the .glb, each its 2 * sides vertices ("v x y z",
// six decimals exactly as the scene file writes its values) and then its
// sides quads and two caps ("f", absolute indices from 1, wound
// counter-clockwise seen from outside), all in one object "Plant". Plain
// text with line feeds, no material file.
#ifndef ARBOLITH_MODEL_OBJ_WRITER_H
#define ARBOLITH_MODEL_OBJ_WRITER_H

#include <cstdint>

#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "model/number_text_memo.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class ObjWriter final : public MeshWriter {
 public:
  // most: the most segments the caller will hand; it decides the sides.
  ObjWriter(ByteSink& sink, std::uint64_t most, Memory& memory = HeapMemory(),
            MeshThreads threads = {});
  ~ObjWriter() override;

  bool Begin() override;
  bool Finish() override;

 private:
  // Segments a chunk of the crew: some 730 bytes of text each, most of
  // them in its room.
  static constexpr unsigned kChunk = 640;
  void PutInPlace(const Point& start, const Point& end, float radius) override;
  void FormChunk(Former& f, const Segment* segments, std::size_t n,
                 std::uint64_t first) const override;
  void TakeChunk(Former& f, const Segment* segments, std::size_t n, std::uint64_t first) override;
  // One kept segment's text, the file's kept segment number index, in the batch.
  void Keep(const Point* ring, std::uint64_t index);

  ByteSink& sink_;
  NumberTextMemo memo_;
};

}  // namespace arbolith

#endif
