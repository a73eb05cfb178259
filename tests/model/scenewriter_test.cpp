#include "model/scenewriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <random>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "platform/system.h"
#include "tests/support.h"

namespace {

using arbolith_test::kHeader;
using arbolith_test::Record;
using arbolith_test::SceneOf;

using arbolith::Point;
using arbolith::SceneWriter;
using arbolith::TextStream;

void Draw(SceneWriter& scene, float x, float y, float z, float x2, float y2, float z2,
          float radius) {
  scene.segment(Point{x, y, z}, Point{x2, y2, z2}, radius);
}

std::size_t Characters(const std::string& bytes) {
  std::size_t n = 0;
  for (char c : bytes) n += c != '\r';
  return n;
}

TEST(SceneWriter, HeaderWaitsInTheBufferUntilTheClose) {
  arbolith_test::Bench bench;
  bench.scene.begin();
  EXPECT_TRUE(bench.disk.puts.empty());
  bench.scene.finish();
  EXPECT_EQ(bench.disk.text, SceneOf(""));
  EXPECT_EQ(bench.disk.puts.size(), 1u);
  EXPECT_TRUE(bench.stream.complete());
  EXPECT_EQ(bench.shown(), "");
}

TEST(SceneWriter, RecordsGoOutInBlocksOf512Characters) {
  arbolith_test::Bench bench;
  bench.scene.begin();
  std::string expected = kHeader;
  for (int i = 0; i < 300; ++i) {
    // Varying lengths move the block edge through every part of a record.
    const float v = static_cast<float>(i * i) * 0.37f - 900.0f;
    Draw(bench.scene, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
    expected += Record(Point{v, 1, -v}, Point{2.5f, v * 1000, 0}, 0.25f);
  }
  bench.scene.finish();
  EXPECT_EQ(bench.disk.text, expected + arbolith_test::kFooter);
  // Every write but the last carries exactly 512 characters, and a CR
  // never parts from its line feed.
  std::size_t at = 0;
  for (std::size_t i = 0; i < bench.disk.puts.size(); ++i) {
    const std::string block = bench.disk.text.substr(at, bench.disk.puts[i]);
    at += bench.disk.puts[i];
    if (i + 1 < bench.disk.puts.size()) {
      EXPECT_EQ(Characters(block), 512u) << i;
    }
    EXPECT_NE(block.back(), '\r') << i;
  }
}

TEST(SceneWriter, TheLongestRecordsFitAndSplitAcrossBlocks) {
  // Seven 47-character texts: 357 bytes a record, CR LF included.
  arbolith_test::Bench bench;
  const float m = -FLT_MAX;
  const std::string text = "-340282346638528859811704183484516925440.000000";
  const std::string corner = text + "," + text + "," + text;
  const std::string record = Record(corner, corner, text);
  ASSERT_EQ(record.size(), 357u);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    Draw(bench.scene, m, m, m, m, m, m, m);
    expected += record;
  }
  bench.scene.finish();
  EXPECT_EQ(bench.disk.text, expected + arbolith_test::kFooter);  // begin() was not called
  for (std::size_t i = 0; i + 1 < bench.disk.puts.size(); ++i) {
    EXPECT_LE(bench.disk.puts[i], 512u + 2u) << i;  // 512 characters and at most two CRs
  }
}

TEST(SceneWriter, ARefusedWriteLosesTheRestAndIsRemembered) {
  arbolith_test::Bench bench;
  arbolith_test::StringSink disk(700);  // fills during the second block
  TextStream stream(&disk);
  SceneWriter scene(stream);
  scene.begin();
  for (int i = 0; i < 40; ++i) Draw(scene, 0, 1, 2, 3, 4, 5, 6);
  scene.finish();
  EXPECT_EQ(disk.text.size(), 700u);
  EXPECT_EQ(disk.puts.size(), 2u);  // nothing is tried after the refusal
  EXPECT_FALSE(stream.complete());
  EXPECT_EQ(bench.shown(), "");  // nothing is reported
}

// The blocks a stream must send for a text: 512 characters each, a CR
// added before every line feed and kept with it, and the rest at the close.
std::vector<std::string> BlocksOf(const std::string& text) {
  std::vector<std::string> blocks(1);
  std::size_t characters = 0;
  for (const char c : text) {
    if (c == '\n') blocks.back() += '\r';
    blocks.back() += c;
    if (++characters % 512 == 0) blocks.emplace_back();
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// Text written both ways, plain and formed in place, over many batches of
// waiting blocks: lines of every length, runs of line feeds that fill whole
// blocks, and records that cross block edges.
std::string WriteMixedText(TextStream& stream, std::mt19937& rng) {
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    std::string piece;
    const unsigned kind = rng() % 4;
    const std::size_t n = rng() % (kind == 0 ? 1200 : 300);
    for (std::size_t k = 0; k < n; ++k) {
      piece += kind == 1 ? '\n' : static_cast<char>('a' + rng() % 26);
      if (kind == 2 && rng() % 8 == 0) piece.back() = '\n';
    }
    if (kind == 3) {  // a line formed in place: no line feeds, at most the room
      piece.resize(std::min(piece.size(), TextStream::kLineRoom));
      char* p = stream.linestart();
      piece.copy(p, piece.size());
      stream.endline(p + piece.size());
      piece += '\n';
    } else {
      stream.write(piece.data(), piece.size());
    }
    text += piece;
  }
  return text;
}

TEST(TextStream, WaitingBlocksGoOutAsTheyWouldOneAtATime) {
  std::mt19937 rng(20261222);
  for (int run = 0; run < 4; ++run) {
    arbolith_test::StringSink disk;
    TextStream stream(&disk);
    const std::vector<std::string> blocks = BlocksOf(WriteMixedText(stream, rng));
    ASSERT_GT(blocks.size(), 2000u);             // many batches
    EXPECT_LT(disk.puts.size(), blocks.size());  // the last batch still waits
    stream.close();
    ASSERT_TRUE(stream.complete());
    ASSERT_EQ(disk.puts.size(), blocks.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_EQ(disk.text.substr(at, disk.puts[i]), blocks[i]) << run << " block " << i;
      at += disk.puts[i];
    }
    EXPECT_EQ(at, disk.text.size());
    EXPECT_EQ(stream.sent(), disk.text.size());
  }
}

TEST(TextStream, ARefusalInALaterBatchStopsTheWritesAtThatBlock) {
  std::mt19937 rng(7);
  for (const std::size_t room : {200000u, 400001u, 777777u}) {
    SCOPED_TRACE(room);
    arbolith_test::StringSink disk(room);
    TextStream stream(&disk);
    const std::vector<std::string> blocks = BlocksOf(WriteMixedText(stream, rng));
    stream.close();
    EXPECT_EQ(stream.status(), TextStream::Status::kRefused);
    std::size_t kept = 0;
    std::size_t refused = 0;  // the block that did not fit
    while (kept + blocks[refused].size() <= room) kept += blocks[refused++].size();
    EXPECT_EQ(disk.puts.size(), refused + 1);  // nothing is tried after it
    EXPECT_EQ(disk.text.size(), room);
    EXPECT_EQ(stream.sent(), kept);
  }
}

TEST(SceneWriter, AFailedOpenIsReportedOnceAndWritesNothing) {
  arbolith_test::TempFolder folder;
  const std::string blocked = folder.file("Plant.inc");
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a directory in the file's place
  arbolith_test::Bench bench;
  {
    arbolith::OutputFile file(blocked.c_str());
    EXPECT_FALSE(file.opened());
    TextStream stream(nullptr);
    SceneWriter scene(stream);
    scene.begin();
    Draw(scene, 0, 0, 0, 1, 1, 1, 1);
    scene.finish();
    EXPECT_FALSE(stream.complete());
  }
  // The run reports it once, before the first prompt.
  EXPECT_EQ(arbolith::Arbolith(bench.console, blocked.c_str()), 1);
  EXPECT_EQ(bench.shown(), "ERROR: could not open file." + arbolith_test::kPrompts +
                               std::string("Error!!!\n\0", 10) + arbolith_test::kExit);
}

}  // namespace
