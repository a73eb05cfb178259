// The plant as Wavefront OBJ (.obj), for the tools that read nothing else:
// the same cylinders as the .glb, each its 2 * sides vertices ("v x y z",
// six decimals exactly as the scene file writes its values) and then its
// sides quads and two caps ("f", absolute indices from 1, wound
// counter-clockwise seen from outside), all in one object "Plant". Plain
// text with line feeds, no material file.
#ifndef ARBOLITH_MODEL_OBJ_WRITER_H
#define ARBOLITH_MODEL_OBJ_WRITER_H

#include <cstdint>

#include "model/byte_batch.h"
#include "model/cylinder.h"
#include "model/mesh_writer.h"
#include "model/number_text_memo.h"
#include "platform/bytes.h"
#include "platform/memory.h"

namespace arbolith {

class ObjWriter final : public MeshWriter {
 public:
  // most: the most segments the caller will hand; it decides the sides.
  ObjWriter(ByteSink& sink, std::uint64_t most, Memory& memory = HeapMemory());

  bool Ready() const override { return batch_.Ready(); }
  bool Begin() override;
  void PutSegment(const Point& start, const Point& end, float radius) override;
  bool Finish() override;

 private:
  ByteSink& sink_;
  ByteBatch batch_;
  NumberTextMemo memo_;
};

}  // namespace arbolith

#endif
