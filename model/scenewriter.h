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
  // One cylinder record. Records are formed in groups: see kGroup.
  void segment(const Point& start, const Point& end, float radius) override;
  // The records still waiting, then the union's closing brace, then the
  // stream is closed.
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
  char* putpoint(char* out, const Point& point);
  void form(const Point& start, const Point& end, float radius);
  void formwaiting();

  // Segments wait and their records are formed kGroup at a time. Drawing
  // is one long chain of dependent arithmetic (sine, cosine, the end
  // point), and forming a record between two draws kept the processor from
  // running one draw's chain alongside the next; a group of records, in
  // turn, has no chain between them. The text is the same, record by
  // record, and nothing else writes to the stream until finish().
  static constexpr unsigned kGroup = 16;
  struct Waiting {
    Point start;
    Point end;
    float radius;
  };

  TextStream& stream_;
  NumberTextMemo memo_;  // texts of recent values
  Waiting waiting_[kGroup];
  unsigned count_ = 0;  // segments waiting in waiting_
};

}  // namespace arbolith

#endif
