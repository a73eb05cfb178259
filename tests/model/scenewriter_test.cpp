#include "model/scenewriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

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
  arbolith_test::StringSink disk(700);  // fills during the second block
  TextStream stream(&disk);
  SceneWriter scene(stream);
  scene.begin();
  for (int i = 0; i < 40; ++i) Draw(scene, 0, 1, 2, 3, 4, 5, 6);
  scene.finish();
  EXPECT_EQ(disk.text.size(), 700u);
  EXPECT_EQ(disk.puts.size(), 2u);  // nothing is tried after the refusal
  EXPECT_FALSE(stream.complete());
}

}  // namespace
