/*
 * Drives a SceneFile through header, cylinder records and footer, and checks both the bytes and
 * the sizes of the writes that carry them. Text collects in blocks of 512 characters, CRs not
 * counted, and the footer sends the remainder, so complete() is asked only after it. The last two
 * tests cover failure: a refused write leaves complete() false without a message, while a failed
 * open also reaches the console.
 */
#include "model/scenefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdlib>
#include <string>

#include "tests/expected.h"
#include "tests/helpers.h"

namespace {

using arbolith_test::kHeader;

using arbolith::SceneFile;

// A CR LF pair counts as one, which is how the blocks are measured.
std::size_t Characters(const std::string& bytes) {
  std::size_t n = 0;
  for (char c : bytes) n += c != '\r';
  return n;
}

TEST(SceneFile, HeaderWaitsInTheBufferUntilTheClose) {
  arbolith_test::Bench bench;
  SceneFile file(&bench.disk);
  arbolith::writeheader(file, bench.console);
  EXPECT_TRUE(bench.disk.puts.empty());
  arbolith::writefooter(file);
  EXPECT_EQ(bench.disk.text, kHeader + "}");
  EXPECT_EQ(bench.disk.puts.size(), 1u);
  EXPECT_TRUE(file.complete());
  EXPECT_EQ(bench.shown(), "");
}

TEST(SceneFile, RecordsGoOutInBlocksOf512Characters) {
  arbolith_test::Bench bench;
  SceneFile file(&bench.disk);
  arbolith::writeheader(file, bench.console);
  std::string expected = kHeader;
  for (int i = 0; i < 300; ++i) {
    // Varying lengths move the block edge through every part of a record.
    const float v = static_cast<float>(i * i) * 0.37f - 900.0f;
    arbolith::writecylinder(file, v, 1, -v, 2.5f, v * 1000, 0, 0.25f);
    char* p;
    char number[64];
    std::string record = "   cylinder { <";
    auto add = [&](float f) {
      // The expected text uses the program's own number conversion, so this test checks framing
      // and block edges, not digits. The returned pointer marks the end of the text.
      p = arbolith::WriteNumberText(number, f);
      record.append(number, p);
    };
    add(v), record += ",", add(1), record += ",", add(-v), record += ">,<";
    add(2.5f), record += ",", add(v * 1000), record += ",", add(0), record += ">, ";
    add(0.25f), record += "}\r\n";
    expected += record;
  }
  arbolith::writefooter(file);
  EXPECT_EQ(bench.disk.text, expected + "}");
  // Every write but the last carries exactly 512 characters, and a CR
  // never parts from its line feed.
  std::size_t at = 0;
  for (std::size_t i = 0; i < bench.disk.puts.size(); ++i) {
    const std::string block = bench.disk.text.substr(at, bench.disk.puts[i]);
    // puts holds byte counts, CRs included, so their running sum gives where the next block starts
    // in the text.
    at += bench.disk.puts[i];
    if (i + 1 < bench.disk.puts.size()) {
      EXPECT_EQ(Characters(block), 512u) << i;
    }
    EXPECT_NE(block.back(), '\r') << i;
  }
}

TEST(SceneFile, TheLongestRecordsFitAndSplitAcrossBlocks) {
  // Seven 47-character texts: 357 bytes a record, CR LF included.
  arbolith_test::Bench bench;
  SceneFile file(&bench.disk);
  const float m = -FLT_MAX;
  const std::string text = "-340282346638528859811704183484516925440.000000";
  std::string record = "   cylinder { <" + text + "," + text + "," + text + ">,<" + text + "," +
                       text + "," + text + ">, " + text + "}\r\n";
  // Seven texts of 47 bytes make 329, and the framing with its CR LF adds 28.
  ASSERT_EQ(record.size(), 357u);
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    arbolith::writecylinder(file, m, m, m, m, m, m, m);
    expected += record;
  }
  arbolith::writefooter(file);
  EXPECT_EQ(bench.disk.text, expected + "}");
  for (std::size_t i = 0; i + 1 < bench.disk.puts.size(); ++i) {
    // Line feeds lie 356 characters apart, so 512 characters can hold two of them but not three.
    EXPECT_LE(bench.disk.puts[i], 512u + 2u) << i;  // 512 characters and at most two CRs
  }
}

TEST(SceneFile, ARefusedWriteLosesTheRestAndIsRemembered) {
  arbolith_test::Bench bench;
  arbolith_test::StringSink disk(700);  // fills during the second block
  SceneFile file(&disk);
  arbolith::writeheader(file, bench.console);
  // A record here is 84 bytes, so forty make 3,360: more blocks would be due after the refused
  // one.
  for (int i = 0; i < 40; ++i) arbolith::writecylinder(file, 0, 1, 2, 3, 4, 5, 6);
  arbolith::writefooter(file);
  EXPECT_EQ(disk.text.size(), 700u);
  EXPECT_EQ(disk.puts.size(), 2u);  // nothing is tried after the refusal
  EXPECT_FALSE(file.complete());
  EXPECT_EQ(bench.shown(), "");  // nothing is reported
}

TEST(SceneFile, AFailedOpenIsReportedOnceAndWritesNothing) {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char dir[] = "/tmp/arbolith-scene-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string blocked = std::string(dir) + "/Plant.inc";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);  // a directory in the file's place
  arbolith_test::Bench bench;
  {
    SceneFile file(blocked.c_str());
    EXPECT_TRUE(file.failed());
    // Only this call receives the console, so the one message must come from here.
    arbolith::writeheader(file, bench.console);
    arbolith::writecylinder(file, 0, 0, 0, 1, 1, 1, 1);
    arbolith::writefooter(file);
    EXPECT_FALSE(file.complete());
  }
  EXPECT_EQ(bench.shown(), "ERROR: could not open file.");
  // rmdir removes only empty directories, so the inner one goes first.
  rmdir(blocked.c_str());
  rmdir(dir);
}

}  // namespace
