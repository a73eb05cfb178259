// A mesh file of the plant (model/cylinder.h says what each segment
// becomes), fed segment by segment by whoever has them: the turtle as it
// draws, or a caller reading them back from a scene file.
#ifndef ARBOLITH_MODEL_MESH_WRITER_H
#define ARBOLITH_MODEL_MESH_WRITER_H

#include <cstdint>

#include "model/turtle.h"

namespace arbolith {

// The most segments a writer is told to expect for a forecast of segments
// (which may be infinite or beyond any count): every face gives the same,
// so that their files are the same bytes.
inline std::uint64_t MostSegments(double segments) {
  return segments >= 1.8e19 || !(segments >= 0) ? ~std::uint64_t{0}
                                                 : static_cast<std::uint64_t>(segments);
}

class MeshWriter : public SegmentSink {
 public:
  virtual ~MeshWriter() = default;

  // False when its buffer was refused: nothing can be written.
  virtual bool Ready() const = 0;
  // Before any segment. False when its buffer was refused or its first
  // write failed: the file then cannot be whole.
  virtual bool Begin() = 0;
  // After the last segment: the rest of the file, then the sink is closed.
  // True when every byte reached the sink and the file is whole.
  virtual bool Finish() = 0;

  std::uint64_t Kept() const { return kept_; }
  // Segments no mesh can hold (model/cylinder.h), left out of the file.
  std::uint64_t LeftOut() const { return leftout_; }
  unsigned Sides() const { return sides_; }

 protected:
  explicit MeshWriter(unsigned sides) : sides_(sides) {}

  std::uint64_t kept_ = 0;
  std::uint64_t leftout_ = 0;
  unsigned sides_;
};

}  // namespace arbolith

#endif
