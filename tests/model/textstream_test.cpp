#include "model/textstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::TextStream;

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

TEST(TextStream, WithoutASinkNothingIsSentAndTheCloseIsNotComplete) {
  // What the dialogue makes of a file that did not open.
  TextStream stream(nullptr);
  EXPECT_EQ(stream.status(), TextStream::Status::kNoFile);
  EXPECT_FALSE(stream.writing());
  stream.write("text\n");
  char* line = stream.linestart();
  stream.endline(line);
  stream.close();
  EXPECT_EQ(stream.status(), TextStream::Status::kNoFile);
  EXPECT_FALSE(stream.complete());
  EXPECT_EQ(stream.sent(), 0u);
}

}  // namespace
