// The plant's format: "Plant.inc", a POV-Ray include that declares the
// union `Plant`, one cylinder per drawn segment, and, from the book's
// turtle, one triangle per triangle of its polygons, each with its colour.
#ifndef ARBOLITH_MODEL_SCENE_WRITER_H
#define ARBOLITH_MODEL_SCENE_WRITER_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/former_crew.h"
#include "model/number_text.h"
#include "model/number_text_memo.h"
#include "model/shape_sink.h"
#include "model/text_stream.h"
#include "model/turtle.h"
#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

constexpr const char* kSceneFileName = "Plant.inc";

class SceneWriter final : public SegmentSink, public ShapeSink {
 public:
  // Who forms the records.
  enum class Forms {
    kInPlace,    // the drawing thread, between the draws
    kAlongside,  // a thread of their own, once the plant is large (else in place)
  };

  // Writes to a stream the caller keeps alive. The formers' buffers come
  // from memory. Alongside, `formers` threads (1 to Crew::kMostWorkers)
  // form the records, once the stream holds `after` bytes of whole blocks
  // (TextStream::Whole(); by default its first batch: a plant too small to
  // gain has ended by then); refused, one, and refused again, the drawing
  // thread.
  explicit SceneWriter(TextStream& stream, Forms forms = Forms::kInPlace,
                       Memory& memory = HeapMemory(), unsigned formers = 1,
                       unsigned long long after = TextStream::kFirstBatch)
      : stream_(stream),
        alongside_(forms == Forms::kAlongside),
        memory_(memory),
        formers_wanted_(formers),
        after_(after) {}
  ~SceneWriter();
  SceneWriter(const SceneWriter&) = delete;
  SceneWriter& operator=(const SceneWriter&) = delete;

  // The file's first lines, up to the opening of the union, and its last
  // byte, the union's end; the header takes kHeaderBytes of the file, its
  // line feeds stored as CR LF.
  static constexpr char kHeader[] =
      "// created by Tollmer's POV Arbolith\n\n\n\n"
      "#declare Plant =           //The actual L-System\n"
      " union {\n";
  static constexpr std::size_t kHeaderBytes = 104;
  static constexpr char kEnding[] = "}";

  // The palette of the book's turtle, inside the union after the header:
  // Arbolith_Colour[1] to [255], each a texture, kept where the scene that
  // includes the file has declared it already. Colour 0 is the plant's own
  // texture: its records name none.
  static constexpr char kPalette[] =
      "   // The colours of records 1 to 255, from a leaf's green to a yellow green at 16\n"
      "   // and on: declare Arbolith_Colour (an array[256] of textures, any of them left\n"
      "   // out) before this file to choose others.\n"
      "   #ifndef (Arbolith_Colour) #declare Arbolith_Colour = array[256]; #end\n"
      "   #for (Arbolith_I, 1, 255) #ifndef (Arbolith_Colour[Arbolith_I])\n"
      "     #declare Arbolith_Colour[Arbolith_I] = texture {\n"
      "       pigment { color rgb <0.14, 0.42, 0.10> + min(Arbolith_I - 1, 15) / 15 * <0.40, 0.32, 0.04> }\n"
      "       finish { diffuse 0.8 ambient 0.08 } }\n"
      "   #end #end\n";

  // The palette's bytes in the file, its line feeds stored as CR LF: the
  // records of a file with the palette start kHeaderBytes + kPaletteBytes
  // in. A file cut back on a refused write to less than that is no plant
  // POV-Ray reads, palette or not.
  static constexpr std::size_t kPaletteBytes = 573;

  // The header; once, before any record. With the palette, for a plant
  // whose records may have colours.
  void Begin(bool palette = false);
  // One cylinder record, of the colour last put. Records are formed in
  // groups: see kGroup.
  void PutSegment(const Point& start, const Point& end, float radius) override;
  // The colour (below kColours) of the records that follow; 0 until then.
  // A colour other than 0 needs the palette.
  void PutColour(unsigned colour) override { colour_ = colour < kColours ? colour : kColours - 1; }
  // One triangle record, of the colour last put.
  void PutTriangle(const Point& a, const Point& b, const Point& c) override;
  // The records still waiting, then the union's closing brace, then the
  // stream is closed.
  void Finish();

  // Bytes of the file the stream's sink has taken so far; it may lag by
  // the records still waiting or being formed. Asked on any thread.
  unsigned long long Sent() const;
  // True while text can still reach the stream's sink; it may lag as
  // Sent() does. Asked on any thread.
  bool Writing() const;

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
  // A triangle's record: "   triangle { <a>,<b>,<c>}". A record of a
  // colour c other than 0 ends " texture { Arbolith_Colour[c] }}".
  static constexpr char kOpenTriangle[] = "   triangle { <";
  static constexpr char kToCorner[] = ">,<";
  static constexpr char kEndCorners[] = ">";
  static constexpr char kTexture[] = " texture { Arbolith_Colour[";
  static constexpr char kEndTexture[] = "] }}";
  static constexpr std::size_t kColourFixed = (sizeof kTexture - 1) + 3 + (sizeof kEndTexture - 1);
  static constexpr std::size_t kTriangleFixed = (sizeof kOpenTriangle - 1) + 6 * (sizeof kComma - 1) +
                                                2 * (sizeof kToCorner - 1) +
                                                (sizeof kEndCorners - 1) + kColourFixed;

  // A record of seven (a triangle's of nine) longest texts and its colour,
  // and the memo's fixed-size copy past the last one, is formed in the
  // stream's line room.
  static_assert(kFixed + kColourFixed + 7 * kMaxNumberText + NumberTextMemo::kText <=
                    TextStream::kLineRoom,
                "a record fits the stream's line room");
  static_assert(kTriangleFixed + 9 * kMaxNumberText + NumberTextMemo::kText <=
                    TextStream::kLineRoom,
                "a triangle's record fits the stream's line room");

  struct Waiting;
  // x, y and z with their commas.
  static char* PutPoint(NumberTextMemo& memo, char* out, const Point& point);
  // The text of the record that starts at w (a triangle's takes w[1]
  // too) without its line end, from out, which has TextStream::kLineRoom
  // bytes of room; returns its end. Past the end it may leave bytes of its
  // fixed-size copies, which nothing reads. Not for a kThirdCorner.
  static char* FormText(NumberTextMemo& memo, char* out, const Waiting* w);
  // Its line in the stream; nothing for a kThirdCorner, whose record was
  // its triangle's.
  void Form(NumberTextMemo& memo, const Waiting* w);
  // The records of the segments waiting: formed here, or handed to the
  // crew.
  void Flush();
  void FormWaiting();
  // The chunk to the crew, and the next one from it.
  void HandOver();

  // Segments wait and their records are formed kGroup at a time. Drawing
  // is one long chain of dependent arithmetic (sine, cosine, the end
  // point), and forming a record between two draws kept the processor from
  // running one draw's chain alongside the next; a group of records, in
  // turn, has no chain between them. The text is the same, record by
  // record, and nothing else writes to the stream until Finish().
  static constexpr unsigned kGroup = 16;
  // A cylinder, or a triangle in two places, the second right after the
  // first in the same group or chunk.
  enum Kind : std::uint16_t {
    kCylinder,     // start, end, radius
    kTriangle,     // corners a and b as start and end
    kThirdCorner,  // corner c as start: the rest of the triangle before it
  };
  struct Waiting {
    Point start;
    Point end;
    float radius;
    Kind kind;
    std::uint16_t colour;  // below kColours
  };

  // Where two processors are free, drawing and forming each get a thread
  // (and the stream's writes a third), and the system shares the
  // processors among them: once the stream holds after_ bytes, the
  // records are formed by a crew of formers, kChunk segments at a time, in
  // the order drawn. From then on only the crew touches the stream and the
  // memo, until Finish() has waited for it.
  //
  // A crew of one forms each chunk's records straight into the stream.
  // Where more processors are free, each former forms its chunk's records
  // into text of its own, side by side with the others, then, in the
  // chunks' order, copies that text into the stream, so that the stream
  // takes the very lines it would take from one thread. The text room
  // holds a chunk of records of some 120 characters; a chunk of longer
  // ones forms the rest in the stream, in turn. Only the room a chunk's
  // text uses is ever touched.
  static constexpr unsigned kChunk = 2048;              // segments, 64 KiB
  static constexpr std::size_t kTextRoom = 256 * 1024;  // a chunk's text, and more
  static constexpr std::uint16_t kNoRecord = 0xffff;    // a kThirdCorner's length
  struct Former {
    NumberTextMemo memo;            // texts of this former's recent values
    char* text;                     // kTextRoom + TextStream::kLineRoom bytes
    std::uint16_t lengths[kChunk];  // of each record's text, in order; kNoRecord
  };
  void StartRecords();
  bool StartCrew(unsigned formers);
  static void FormChunk(void* writer, unsigned worker, char* segments, std::size_t bytes,
                        Crew::Turn& turn);
  // One former's share of a crew of more: its chunk's text side by side
  // with the others, then into the stream in turn.
  void FormInTurn(Former& f, const Waiting* chunk, std::size_t count, Crew::Turn& turn);

  TextStream& stream_;
  NumberTextMemo memo_;  // texts of recent values
  unsigned colour_ = 0;  // of the records to come
  Waiting group_[kGroup];
  Waiting* waiting_ = group_;  // group_
  unsigned limit_ = kGroup;    // segments waiting_ holds
  unsigned count_ = 0;         // segments waiting in waiting_
  // Once crew_ forms: the chunk being filled, a group at a time. Each
  // segment goes to the group first, whose lines stay in this processor's
  // cache: the chunk's lines were last read by a former on another
  // processor, and a segment's few stores into such a line each waited
  // for it, where a group's copy moves it whole.
  Waiting* chunk_ = nullptr;
  unsigned chunk_count_ = 0;  // segments in chunk_
  bool alongside_;            // a crew may be started
  bool tried_ = false;        // StartRecords() was called
  Memory& memory_;            // for the crew's chunks and texts
  unsigned formers_wanted_;   // threads to form the records alongside
  unsigned long long after_;  // the stream's bytes in place before they start
  // Forms the chunks, once started; not started: in place. A crew of more
  // than one former gives each a Former; stopped once the stream takes no
  // more text, by the former whose turn it is, so that the others stop
  // forming it.
  FormerCrew<Former> crew_;
  // sent_ and writing_ from the stream, by whichever thread touches it.
  void Noted();
  // What the stream had sent when last noted: after a group formed in
  // place, or a chunk formed by the crew.
  std::atomic<unsigned long long> sent_{0};
  std::atomic<bool> writing_{true};  // stream_.Writing(), as last noted
};

}  // namespace arbolith

#endif
