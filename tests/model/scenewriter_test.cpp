/*
 * Runs SceneWriter against a sink held in memory and compares what the sink received with text the
 * support helpers build separately. Segments pass from the scene to the stream and on to the sink,
 * so each test constructs these in the reverse order. Output is held back in buffers, which is why
 * the final text and complete() are checked only after finish(). The two bulk tests repeat under
 * each write mode in kBothWays.
 */
#include "model/scenewriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "tests/support.h"

namespace {

using arbolith_test::BlocksOf;
using arbolith_test::kBothWays;
using arbolith_test::kHeader;
using arbolith_test::NameOf;
using arbolith_test::Plain;
using arbolith_test::Record;
using arbolith_test::SceneOf;
using arbolith_test::WholeBlocks;

using arbolith::Point;
using arbolith::SceneWriter;
using arbolith::TextStream;

void Draw(SceneWriter& scene, float x, float y, float z, float x2, float y2, float z2,
          float radius) {
  scene.segment(Point{x, y, z}, Point{x2, y2, z2}, radius);
}

TEST(SceneWriter, HeaderWaitsInTheBufferUntilTheClose) {
  arbolith_test::Bench bench;
  bench.scene.begin();
  EXPECT_TRUE(bench.disk.puts.empty());
  bench.scene.finish();
  EXPECT_EQ(bench.disk.text, SceneOf(""));
  // Header and footer leave together, in a single write.
  EXPECT_EQ(bench.disk.puts.size(), 1u);
  EXPECT_TRUE(bench.stream.complete());
}

TEST(SceneWriter, RecordsGoOutInWholeBlocksOf512Characters) {
  for (const TextStream::Writes writes : kBothWays) {
    SCOPED_TRACE(NameOf(writes));
    arbolith_test::StringSink disk;
    TextStream stream(&disk, writes);
    SceneWriter scene(stream);
    scene.begin();
    std::string expected = kHeader;
    // v runs from -900 at i % 300 == 0 to about 32178 at 299, so signs and digit counts both
    // change.
    for (int i = 0; i < 12000; ++i) {  // about 1 MB: several batches
      // Varying lengths move the block edge through every part of a record.
      const float v = static_cast<float>(i % 300 * (i % 300)) * 0.37f - 900.0f;
      Draw(scene, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
      expected += Record(Point{v, 1, -v}, Point{2.5f, v * 1000, 0}, 0.25f);
    }
    scene.finish();
    ASSERT_TRUE(stream.complete());
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))), "");
    // More than two writes shows that the text did not all wait for finish().
    EXPECT_GT(disk.puts.size(), 2u);
  }
}

TEST(SceneWriter, TheLongestRecordsFitAndSplitAcrossBlocks) {
  // Seven 47-character texts: 357 bytes a record, CR LF included.
  const float m = -FLT_MAX;
  const std::string text = "-340282346638528859811704183484516925440.000000";
  const std::string corner = text + "," + text + "," + text;
  const std::string record = Record(corner, corner, text);
  // The numbers take 7 * 47 = 329 bytes, leaving 28 for the fixed text and line end.
  ASSERT_EQ(record.size(), 357u);
  for (const TextStream::Writes writes : kBothWays) {
    SCOPED_TRACE(NameOf(writes));
    arbolith_test::StringSink disk;
    TextStream stream(&disk, writes);
    SceneWriter scene(stream);
    // Starts empty, not with kHeader: without begin() only the records and the footer are
    // expected.
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      Draw(scene, m, m, m, m, m, m, m);
      expected += record;
    }
    scene.finish();  // begin() was not called
    ASSERT_TRUE(stream.complete());
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(Plain(expected + arbolith_test::kFooter))), "");
  }
}

TEST(SceneWriter, ARefusedWriteLosesTheRestAndIsRemembered) {
  arbolith_test::StringSink disk(700);  // fills during the second block
  TextStream stream(&disk);
  SceneWriter scene(stream);
  scene.begin();
  // Each record is 28 + 7 * 8 = 84 bytes, so forty make 3360, well past the room of 700.
  for (int i = 0; i < 40; ++i) Draw(scene, 0, 1, 2, 3, 4, 5, 6);
  scene.finish();
  EXPECT_EQ(disk.text.size(), 700u);
  // One write takes what fits, the next is refused, and nothing is tried
  // after it.
  EXPECT_EQ(disk.puts.size(), 2u);
  EXPECT_EQ(disk.refused, 1u);
  // finish() returns nothing the test could check, so the loss shows through complete().
  EXPECT_FALSE(stream.complete());
}

}  // namespace
