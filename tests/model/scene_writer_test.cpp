#include "model/scene_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith_test::BlocksOf;
using arbolith_test::ExactSixDecimals;
using arbolith_test::kHeader;
using arbolith_test::Plain;
using arbolith_test::Record;
using arbolith_test::SceneOf;
using arbolith_test::WholeBlocks;

using arbolith::Point;
using arbolith::SceneWriter;
using arbolith::TextStream;

// Each way the records can be formed and written: the records formed on a
// thread of their own only ever feed a stream with a writer thread.
struct Way {
  const char* name;
  TextStream::Writes writes;
  SceneWriter::Forms forms;
  unsigned formers = 1;  // threads forming the records, alongside
  // The stream's bytes before they start, as the run's plan gives them.
  unsigned long long after = TextStream::kFirstBatch;
};
const Way kWays[] = {
    {"in place", TextStream::Writes::kInPlace, SceneWriter::Forms::kInPlace},
    {"written alongside", TextStream::Writes::kAlongside, SceneWriter::Forms::kInPlace},
    {"formed and written alongside", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside},
    {"formed by a crew of three", TextStream::Writes::kAlongside, SceneWriter::Forms::kAlongside,
     3},
    {"formed alongside from the first record", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside, 1, 0},
    {"formed by a crew of two from 300,000 bytes on", TextStream::Writes::kAlongside,
     SceneWriter::Forms::kAlongside, 2, 300000},
};

void Draw(SceneWriter& scene, float x, float y, float z, float x2, float y2, float z2,
          float radius) {
  scene.PutSegment(Point{x, y, z}, Point{x2, y2, z2}, radius);
}

TEST(SceneWriter, HeaderWaitsInTheBufferUntilTheClose) {
  arbolith_test::InMemoryRun bench;
  bench.scene.Begin();
  EXPECT_TRUE(bench.disk.puts.empty());
  bench.scene.Finish();
  EXPECT_EQ(bench.disk.text, SceneOf(""));
  EXPECT_EQ(bench.disk.puts.size(), 1u);
  EXPECT_TRUE(bench.stream.Complete());
}

TEST(SceneWriter, RecordsGoOutInWholeBlocksOf512Characters) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    arbolith_test::StringSink disk;
    TextStream stream(&disk, way.writes);
    SceneWriter scene(stream, way.forms, arbolith::HeapMemory(), way.formers, way.after);
    scene.Begin();
    std::string expected = kHeader;
    for (int i = 0; i < 12000; ++i) {  // about 1 MB: several batches
      // Varying lengths move the block edge through every part of a record.
      const float v = static_cast<float>(i % 300 * (i % 300)) * 0.37f - 900.0f;
      Draw(scene, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
      expected += Record(Point{v, 1, -v}, Point{2.5f, v * 1000, 0}, 0.25f);
    }
    scene.Finish();
    ASSERT_TRUE(stream.Complete());
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))), "");
    EXPECT_GT(disk.puts.size(), 2u);
  }
}

// The records of the book's turtle, written out: a colour other than 0
// names its texture in the palette, a triangle is its three corners.
TEST(SceneWriter, ColoursAndTrianglesAreTheseRecords) {
  arbolith_test::InMemoryRun bench;
  bench.scene.Begin(true);
  Draw(bench.scene, 0, 0, 0, 0, 1, 0, 0.5f);
  bench.scene.PutColour(7);
  Draw(bench.scene, 0, 1, 0, -0.5f, 2, 0.25f, 0.125f);
  bench.scene.PutTriangle(Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 0, -1});
  bench.scene.PutColour(255);
  bench.scene.PutTriangle(Point{1, 2, 3}, Point{4, 5, 6}, Point{7, 8, 9});
  bench.scene.PutColour(10);
  Draw(bench.scene, 1, 1, 1, 2, 2, 2, 1);
  bench.scene.PutColour(0);
  bench.scene.PutTriangle(Point{0, 0, 0}, Point{0, 1, 0}, Point{-1, 1, 0});
  Draw(bench.scene, 0, 0, 0, 0, 1, 0, 0.5f);
  bench.scene.PutColour(300);  // past the palette: its last colour
  Draw(bench.scene, 0, 0, 0, 0, 1, 0, 0.5f);
  bench.scene.Finish();
  EXPECT_EQ(Plain(bench.disk.text),
            Plain(kHeader + SceneWriter::kPalette +
                  "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, "
                  "0.500000}\n"
                  "   cylinder { <0.000000,1.000000,0.000000>,<-0.500000,2.000000,0.250000>, "
                  "0.125000 texture { Arbolith_Colour[7] }}\n"
                  "   triangle { <0.000000,0.000000,0.000000>,<1.000000,0.000000,0.000000>,"
                  "<0.000000,0.000000,-1.000000> texture { Arbolith_Colour[7] }}\n"
                  "   triangle { <1.000000,2.000000,3.000000>,<4.000000,5.000000,6.000000>,"
                  "<7.000000,8.000000,9.000000> texture { Arbolith_Colour[255] }}\n"
                  "   cylinder { <1.000000,1.000000,1.000000>,<2.000000,2.000000,2.000000>, "
                  "1.000000 texture { Arbolith_Colour[10] }}\n"
                  "   triangle { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>,"
                  "<-1.000000,1.000000,0.000000>}\n"
                  "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, "
                  "0.500000}\n"
                  "   cylinder { <0.000000,0.000000,0.000000>,<0.000000,1.000000,0.000000>, "
                  "0.500000 texture { Arbolith_Colour[255] }}\n"
                  "}"));
}

// Triangles in every way of forming, across groups, chunks and the crew's
// text room: each record whole and in its place, the longest ones too.
TEST(SceneWriter, TrianglesAndColoursKeepTheirOrderInEveryWay) {
  const float m = -FLT_MAX;
  const std::string longest = "-340282346638528859811704183484516925440.000000";
  const std::string corner = longest + "," + longest + "," + longest;
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    arbolith_test::StringSink disk;
    TextStream stream(&disk, way.writes);
    SceneWriter scene(stream, way.forms, arbolith::HeapMemory(), way.formers, way.after);
    scene.Begin(true);
    std::string expected = kHeader + SceneWriter::kPalette;
    for (int i = 0; i < 20000; ++i) {
      const unsigned colour = static_cast<unsigned>(i % 7 == 0 ? i % 256 : 0);
      scene.PutColour(colour);
      const std::string texture =
          colour == 0 ? "}" : " texture { Arbolith_Colour[" + std::to_string(colour) + "] }}";
      const float v = static_cast<float>(i % 300) * 0.37f;
      if (i % 3 == 0) {
        Draw(scene, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
        const std::string r = Record(Point{v, 1, -v}, Point{2.5f, v * 1000, 0}, 0.25f);
        expected += r.substr(0, r.size() - 3) + texture + "\r\n";
      } else if (i % 1000 == 1) {
        scene.PutTriangle(Point{m, m, m}, Point{m, m, m}, Point{m, m, m});
        expected += "   triangle { <" + corner + ">,<" + corner + ">,<" + corner + ">" + texture +
                    "\r\n";
      } else {
        scene.PutTriangle(Point{v, 0, 1}, Point{0, v, 2}, Point{1, 2, -v});
        const std::string a = ExactSixDecimals(v);
        expected += "   triangle { <" + a + ",0.000000,1.000000>,<0.000000," + a +
                    ",2.000000>,<1.000000,2.000000," + ExactSixDecimals(-v) + ">" + texture +
                    "\r\n";
      }
    }
    scene.Finish();
    ASSERT_TRUE(stream.Complete());
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))), "");
  }
}

TEST(SceneWriter, TheLongestRecordsFitAndSplitAcrossBlocks) {
  // Seven 47-character texts: 357 bytes a record, CR LF included.
  const float m = -FLT_MAX;
  const std::string text = "-340282346638528859811704183484516925440.000000";
  const std::string corner = text + "," + text + "," + text;
  const std::string record = Record(corner, corner, text);
  ASSERT_EQ(record.size(), 357u);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    arbolith_test::StringSink disk;
    TextStream stream(&disk, way.writes);
    SceneWriter scene(stream, way.forms, arbolith::HeapMemory(), way.formers, way.after);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      Draw(scene, m, m, m, m, m, m, m);
      expected += record;
    }
    scene.Finish();  // Begin() was not called
    ASSERT_TRUE(stream.Complete());
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))), "");
  }
}

TEST(SceneWriter, ARefusedWriteLosesTheRestAndIsRemembered) {
  arbolith_test::StringSink disk(700);  // fills during the second block
  TextStream stream(&disk);
  SceneWriter scene(stream);
  scene.Begin();
  for (int i = 0; i < 40; ++i) Draw(scene, 0, 1, 2, 3, 4, 5, 6);
  scene.Finish();
  EXPECT_EQ(disk.text.size(), 700u);
  // One write takes what fits, the next is refused, and nothing is tried
  // after it.
  EXPECT_EQ(disk.puts.size(), 2u);
  EXPECT_EQ(disk.refused, 1u);
  EXPECT_FALSE(stream.Complete());
}

// A full disk while the records are formed on their own thread, and a
// sink that takes most writes in part: what reached the file is the
// plant's own text up to where the disk filled, nothing twice, no write is
// tried after the refusal, and the count the drawing side reads never
// runs past what the sink took.
TEST(SceneWriter, EveryWayKeepsTheTextUpToARefusalInALaterBatch) {
  std::string expected = kHeader;
  std::vector<Point> ends;
  for (int i = 0; i < 30000; ++i) {  // about 2.6 MB
    const float v = static_cast<float>(i) * 0.731f;
    ends.push_back(Point{v, -v, static_cast<float>(i % 97)});
  }
  for (std::size_t i = 0; i < ends.size(); ++i) {
    expected += Record(i > 0 ? ends[i - 1] : Point{0, 0, 0}, ends[i], 2);
  }
  for (const Way& way : kWays) {
    for (const bool short_writes : {false, true}) {
      for (const std::size_t room : {std::size_t{1500000}, std::string::npos}) {
        SCOPED_TRACE(std::string(way.name) + (short_writes ? ", short writes, " : ", ") +
                     std::to_string(room));
        arbolith_test::StringSink disk(room, short_writes);
        TextStream stream(&disk, way.writes);
        SceneWriter scene(stream, way.forms, arbolith::HeapMemory(), way.formers, way.after);
        scene.Begin();
        unsigned long long seen = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
          scene.PutSegment(i > 0 ? ends[i - 1] : Point{0, 0, 0}, ends[i], 2);
          if (i % 1000 == 0) {
            const unsigned long long now = scene.Sent();
            EXPECT_GE(now, seen);
            EXPECT_LE(now, std::min<std::size_t>(room, expected.size()));
            seen = now;
          }
        }
        scene.Finish();
        const std::string whole = expected + arbolith_test::kFooter;
        if (room == std::string::npos) {
          EXPECT_TRUE(stream.Complete());
          EXPECT_TRUE(disk.text == whole);
          EXPECT_EQ(scene.Sent(), whole.size());
        } else {
          EXPECT_FALSE(stream.Complete());
          EXPECT_EQ(disk.text.size(), room);
          EXPECT_TRUE(disk.text == whole.substr(0, room));
          EXPECT_EQ(disk.refused, 1u);
          EXPECT_EQ(disk.after_refusal, 0u);
        }
      }
    }
  }
}

// Refuses the allocations whose turns (from 0) are listed, and counts them.
class RefusingAt final : public arbolith::Memory {
 public:
  explicit RefusingAt(std::vector<int> refused) : refused_(std::move(refused)) {}
  void* Allocate(std::size_t bytes) override {
    const int turn = turns_++;
    return std::count(refused_.begin(), refused_.end(), turn) > 0 ? nullptr
                                                                  : Memory::Allocate(bytes);
  }
  int turns_ = 0;

 private:
  std::vector<int> refused_;
};

// A refused buffer of a crew of three (its formers, their texts, its
// chunks) leaves the records to a crew of one, and one refused there to
// the drawing thread; each way the same text. The stream writes in place,
// so that its writes tell who formed the records.
TEST(SceneWriter, ARefusedCrewFallsBackToOneFormerThenToFormingInPlace) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads forms in place";
  std::string expected = kHeader;
  std::vector<Point> ends;
  for (int i = 0; i < 12000; ++i) {  // about 1 MB: the first batch, then six chunks
    const float v = static_cast<float>(i) * 0.731f;
    ends.push_back(Point{v, -v, static_cast<float>(i % 97)});
    expected += Record(i > 0 ? ends[i - 1] : Point{0, 0, 0}, ends[i], 2);
  }
  const std::string whole = expected + arbolith_test::kFooter;
  const struct {
    unsigned formers;
    std::vector<int> refused;  // the allocations' turns
    int allocations;           // asked for in all
    bool alongside;            // formed on a crew thread
  } cases[] = {
      // Three: the formers, three texts, five chunks; then one's three chunks.
      {3, {}, 9, true},
      {3, {0}, 1 + 3, true},
      {3, {1}, 2 + 3, true},
      {3, {3}, 4 + 3, true},
      {3, {4}, 5 + 3, true},
      {3, {8}, 9 + 3, true},
      {3, {0, 2}, 1 + 2, false},
      {3, {8, 11}, 9 + 3, false},
      // One: three chunks and no text.
      {1, {}, 3, true},
      {1, {0}, 1, false},
      {1, {2}, 3, false},
  };
  for (const auto& c : cases) {
    std::string refused;
    for (const int turn : c.refused) refused += " " + std::to_string(turn);
    SCOPED_TRACE(std::to_string(c.formers) + " formers, allocations refused:" + refused);
    RefusingAt memory(c.refused);
    arbolith_test::StringSink disk;
    {
      TextStream stream(&disk, TextStream::Writes::kInPlace);
      SceneWriter scene(stream, SceneWriter::Forms::kAlongside, memory, c.formers);
      scene.Begin();
      for (std::size_t i = 0; i < ends.size(); ++i) {
        scene.PutSegment(i > 0 ? ends[i - 1] : Point{0, 0, 0}, ends[i], 2);
      }
      scene.Finish();
      EXPECT_TRUE(stream.Complete());
    }
    EXPECT_TRUE(disk.text == whole);
    EXPECT_EQ(memory.turns_, c.allocations);
    const bool off =
        std::any_of(disk.threads.begin(), disk.threads.end(),
                    [](const std::thread::id& id) { return id != std::this_thread::get_id(); });
    EXPECT_EQ(off, c.alongside);
  }
}

// Counts what is asked of it, and gives it.
class CountingMemory final : public arbolith::Memory {
 public:
  void* Allocate(std::size_t bytes) override {
    ++asked;
    return Memory::Allocate(bytes);
  }
  int asked = 0;
};

// The records go to a thread of their own once the stream holds the bytes
// the plan says, and not before: the thread's chunks are asked for then.
TEST(SceneWriter, TheRecordThreadStartsOnceTheStreamHoldsItsBytes) {
  struct Case {
    unsigned long long after;
    bool at_first_group;  // asked for once the first group of records is formed
    bool by_the_end;      // asked for by the end of some 120 KB of records
  };
  const Case cases[] = {
      {0, true, true},
      {TextStream::kFirstBatch, false, true},
      {1ull << 40, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    arbolith_test::StringSink disk;
    TextStream stream(&disk);
    CountingMemory memory;
    SceneWriter scene(stream, SceneWriter::Forms::kAlongside, memory, 1, c.after);
    scene.Begin();
    for (int i = 0; i < 2000; ++i) {
      Draw(scene, static_cast<float>(i), 1, 2, 3, 4, 5, 0.5f);
      if (i == 15) {
        EXPECT_EQ(memory.asked > 0, c.at_first_group);
      }
    }
    EXPECT_EQ(memory.asked > 0, c.by_the_end);
    scene.Finish();
    EXPECT_TRUE(stream.Complete());
    EXPECT_GT(disk.text.size(), 100000u);
  }
}

}  // namespace
