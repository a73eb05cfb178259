#include "model/scenewriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <string>
#include <thread>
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

// Both ways of writing the batches, for the tests that must hold for each.
const TextStream::Writes kBothWays[] = {TextStream::Writes::kInPlace,
                                        TextStream::Writes::kAlongside};
const char* NameOf(TextStream::Writes writes) {
  return writes == TextStream::Writes::kInPlace ? "in place" : "alongside";
}

// The text a file's bytes stand for: its CRs dropped.
std::string Plain(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    if (c != '\r') text += c;
  }
  return text;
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

// The sink holds the blocks, in order, and every write it was asked for
// ended where a block ends: no block was cut, and none went out twice.
::testing::AssertionResult WholeBlocks(const arbolith_test::StringSink& disk,
                                       const std::vector<std::string>& blocks) {
  std::string all;
  std::vector<std::size_t> ends;
  for (const std::string& block : blocks) {
    all += block;
    ends.push_back(all.size());
  }
  if (disk.text != all) {
    return ::testing::AssertionFailure()
           << "other bytes: " << disk.text.size() << " for " << all.size();
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < disk.puts.size(); ++i) {
    at += disk.puts[i];
    if (!std::binary_search(ends.begin(), ends.end(), at)) {
      return ::testing::AssertionFailure() << "write " << i << " ends inside a block, at " << at;
    }
  }
  return ::testing::AssertionSuccess();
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

TEST(SceneWriter, RecordsGoOutInWholeBlocksOf512Characters) {
  for (const TextStream::Writes writes : kBothWays) {
    SCOPED_TRACE(NameOf(writes));
    arbolith_test::StringSink disk;
    TextStream stream(&disk, writes);
    SceneWriter scene(stream);
    scene.begin();
    std::string expected = kHeader;
    for (int i = 0; i < 12000; ++i) {  // about 1 MB: several batches
      // Varying lengths move the block edge through every part of a record.
      const float v = static_cast<float>(i % 300 * (i % 300)) * 0.37f - 900.0f;
      Draw(scene, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
      expected += Record(Point{v, 1, -v}, Point{2.5f, v * 1000, 0}, 0.25f);
    }
    scene.finish();
    ASSERT_TRUE(stream.complete());
    EXPECT_TRUE(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))));
    EXPECT_GT(disk.puts.size(), 2u);
  }
}

TEST(SceneWriter, TheLongestRecordsFitAndSplitAcrossBlocks) {
  // Seven 47-character texts: 357 bytes a record, CR LF included.
  const float m = -FLT_MAX;
  const std::string text = "-340282346638528859811704183484516925440.000000";
  const std::string corner = text + "," + text + "," + text;
  const std::string record = Record(corner, corner, text);
  ASSERT_EQ(record.size(), 357u);
  for (const TextStream::Writes writes : kBothWays) {
    SCOPED_TRACE(NameOf(writes));
    arbolith_test::StringSink disk;
    TextStream stream(&disk, writes);
    SceneWriter scene(stream);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      Draw(scene, m, m, m, m, m, m, m);
      expected += record;
    }
    scene.finish();  // begin() was not called
    ASSERT_TRUE(stream.complete());
    EXPECT_TRUE(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))));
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
  // One write takes what fits, the next is refused, and nothing is tried
  // after it.
  EXPECT_EQ(disk.puts.size(), 2u);
  EXPECT_EQ(disk.refused, 1u);
  EXPECT_FALSE(stream.complete());
  EXPECT_EQ(bench.shown(), "");  // nothing is reported
}

// Text written both ways, plain and formed in place, over many batches of
// waiting blocks: lines of every length, runs of line feeds that fill whole
// blocks, and records that cross block edges.
std::string WriteMixedText(TextStream& stream, std::mt19937& rng) {
  std::string text;
  for (int i = 0; i < 16000; ++i) {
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

TEST(TextStream, WholeBlocksGoOutABatchAWrite) {
  std::mt19937 rng(20261222);
  for (const TextStream::Writes writes : kBothWays) {
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(std::string(NameOf(writes)) + ", run " + std::to_string(run));
      arbolith_test::StringSink disk;
      TextStream stream(&disk, writes);
      const std::vector<std::string> blocks = BlocksOf(WriteMixedText(stream, rng));
      std::size_t bytes = 0;
      for (const std::string& block : blocks) bytes += block.size();
      ASSERT_GT(bytes, 4 * TextStream::kBatchBytes);  // many batches
      EXPECT_LT(stream.sent(), bytes);                // the last batch still waits
      stream.close();
      ASSERT_TRUE(stream.complete());
      EXPECT_TRUE(WholeBlocks(disk, blocks));
      EXPECT_EQ(stream.sent(), bytes);
      // Every write but the last carries a whole batch: the first one the
      // stream's own, then the larger ones.
      ASSERT_GE(disk.puts.size(), 2u);
      EXPECT_GE(disk.puts[0], TextStream::kFirstBatch);
      for (std::size_t i = 1; i + 1 < disk.puts.size(); ++i) {
        EXPECT_GE(disk.puts[i], TextStream::kBatchBytes) << i;
      }
    }
  }
}

TEST(TextStream, ShortWritesAreFinishedAndNothingIsWrittenTwice) {
  std::mt19937 rng(11);
  for (const TextStream::Writes writes : kBothWays) {
    SCOPED_TRACE(NameOf(writes));
    arbolith_test::StringSink disk(std::string::npos, true);  // takes a part of each write
    TextStream stream(&disk, writes);
    const std::vector<std::string> blocks = BlocksOf(WriteMixedText(stream, rng));
    stream.close();
    ASSERT_TRUE(stream.complete());
    std::string all;
    for (const std::string& block : blocks) all += block;
    ASSERT_EQ(disk.text.size(), all.size());
    EXPECT_TRUE(disk.text == all);
    EXPECT_EQ(stream.sent(), all.size());
    EXPECT_GT(disk.puts.size(), 1000u);  // many parts, many a byte or two
  }
}

TEST(TextStream, ARefusalInALaterBatchStopsEveryLaterWrite) {
  std::mt19937 rng(7);
  for (const TextStream::Writes writes : kBothWays) {
    for (const std::size_t room : {200000u, 700001u, 1777777u}) {
      SCOPED_TRACE(std::string(NameOf(writes)) + ", room " + std::to_string(room));
      arbolith_test::StringSink disk(room);
      TextStream stream(&disk, writes);
      std::string all;
      for (const std::string& block : BlocksOf(WriteMixedText(stream, rng))) all += block;
      ASSERT_GT(all.size(), room);
      stream.close();
      EXPECT_EQ(stream.status(), TextStream::Status::kRefused);
      // The write that reached the room took what fitted, as a full disk
      // does; the next was refused and none was asked for after it.
      EXPECT_TRUE(disk.text == all.substr(0, room));
      EXPECT_EQ(disk.refused, 1u);
      EXPECT_EQ(disk.after_refusal, 0u);
      EXPECT_EQ(stream.sent(), room);
    }
  }
}

TEST(TextStream, BatchesAreWrittenOnAThreadOfTheirOwnOnlyWhenAskedAndAvailable) {
  constexpr std::size_t kFirst = TextStream::kFirstBatch;
  constexpr std::size_t kLater = TextStream::kBatchBytes;
  struct {
    const char* name;
    TextStream::Writes writes;
    std::vector<int> refused;  // allocations refused, from 0: the writer's three, then in place
    std::size_t lines;         // of 100 characters
    bool alongside;            // every write comes from another thread
    std::size_t batch;         // bytes at least in every write but the first and the last
  } const cases[] = {
      {"in place", TextStream::Writes::kInPlace, {}, 20000, false, kLater},
      {"in place, no memory for the larger buffer",
       TextStream::Writes::kInPlace,
       {0},
       20000,
       false,
       kFirst},
      {"alongside", TextStream::Writes::kAlongside, {}, 20000, true, kLater},
      {"alongside, a small text", TextStream::Writes::kAlongside, {}, 100, false, 0},
      {"alongside, no memory for the writer's first buffer",
       TextStream::Writes::kAlongside,
       {0},
       20000,
       false,
       kLater},
      {"alongside, no memory for its last",
       TextStream::Writes::kAlongside,
       {2},
       20000,
       false,
       kLater},
      {"alongside, no memory for it nor in place",
       TextStream::Writes::kAlongside,
       {0, 1},
       20000,
       false,
       kFirst},
  };
  const std::string line = std::string(99, 'x') + "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arbolith_test::FailingMemory memory(c.refused);
    arbolith_test::StringSink disk;
    std::string text;
    {
      TextStream stream(&disk, c.writes, memory);
      for (std::size_t i = 0; i < c.lines; ++i) {
        stream.write(line.data(), line.size());
        text += line;
      }
      stream.close();
      EXPECT_TRUE(stream.complete());
    }
    EXPECT_TRUE(WholeBlocks(disk, BlocksOf(text)));
    ASSERT_FALSE(disk.threads.empty());
    for (const std::thread::id& id : disk.threads) {
      EXPECT_EQ(id != std::this_thread::get_id(), c.alongside);
    }
    for (std::size_t i = 1; i + 1 < disk.puts.size(); ++i) {
      EXPECT_GE(disk.puts[i], c.batch) << i;
      EXPECT_LE(disk.puts[i], c.batch + 2 * TextStream::kBlock) << i;
    }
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
