// The plant's format: "Plant.inc", a POV-Ray include that declares the
// union `Plant`, one cylinder per drawn segment.
#ifndef ARBOLITH_MODEL_SCENEWRITER_H
#define ARBOLITH_MODEL_SCENEWRITER_H

#include <cstddef>

#include "model/numtext.h"
#include "model/numtext_memo.h"
#include "model/textstream.h"
#include "model/turtle.h"

namespace arbolith {

constexpr const char* kSceneFileName = "Plant.inc";

class SceneWriter final : public SegmentSink {
 public:
  // Writes to a stream the caller keeps alive.
  explicit SceneWriter(TextStream& stream) : stream_(stream) {}
  SceneWriter(const SceneWriter&) = delete;
  SceneWriter& operator=(const SceneWriter&) = delete;

  // The header, up to the opening of the union; once, before any segment.
  void begin();
  // One cylinder record.
  void segment(const Point& start, const Point& end, float radius) override;
  // The union's closing brace, then the stream is closed.
  void finish();

 private:
  // A record is these texts around its seven numbers; its line end is the
  // stream's.
  static constexpr char kOpen[] = "   cylinder { <";
  static constexpr char kComma[] = ",";
  static constexpr char kToEnd[] = ">,<";
  static constexpr char kToRadius[] = ">, ";
  static constexpr char kClose[] = "}";
  static constexpr std::size_t kFixed = (sizeof kOpen - 1) + 4 * (sizeof kComma - 1) +
                                        (sizeof kToEnd - 1) + (sizeof kToRadius - 1) +
                                        (sizeof kClose - 1);

  // A record of seven longest texts, and the memo's fixed-size copy past
  // the last one, is formed in the stream's line room.
  static_assert(kFixed + 7 * kMaxNumberText + NumberTextMemo::kText <= TextStream::kLineRoom,
                "a record fits the stream's line room");

  // x, y and z with their commas.
  char* PutPoint(char* out, const Point& point);

  TextStream& stream_;
  NumberTextMemo memo_;  // texts of recent values
};

}  // namespace arbolith

#endif
