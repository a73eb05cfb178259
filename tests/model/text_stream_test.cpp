#include "model/text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "tests/support.h"

namespace {

using arbolith::TextStream;
using arbolith_test::BlocksOf;
using arbolith_test::kBothWays;
using arbolith_test::NameOf;
using arbolith_test::WholeBlocks;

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
      char* p = stream.LineStart();
      piece.copy(p, piece.size());
      stream.EndLine(p + piece.size());
      piece += '\n';
    } else {
      stream.Write(piece.data(), piece.size());
    }
    text += piece;
  }
  return text;
}

// In batches of the size the run's plan asks for: the stream's own, or
// smaller ones.
TEST(TextStream, WholeBlocksGoOutABatchAWrite) {
  std::mt19937 rng(20261222);
  const std::size_t batches[] = {TextStream::kBatchBytes, 4096, 1024};
  for (const std::size_t batch : batches) {
    for (const TextStream::Writes writes : kBothWays) {
      // Under ThreadSanitizer one run of each, whose text is as mixed.
      for (int run = 0; run < (arbolith_test::kThreadSanitizer ? 1 : 3); ++run) {
        SCOPED_TRACE(std::string(NameOf(writes)) + ", run " + std::to_string(run) + ", batch " +
                     std::to_string(batch));
        arbolith_test::StringSink disk;
        TextStream stream(&disk, writes, arbolith::HeapMemory(), batch);
        const std::vector<std::string> blocks = BlocksOf(WriteMixedText(stream, rng));
        std::size_t bytes = 0;
        for (const std::string& block : blocks) bytes += block.size();
        ASSERT_GT(bytes, 4 * TextStream::kBatchBytes);  // many batches
        EXPECT_LT(stream.Sent(), bytes);                // the last batch still waits
        stream.Close();
        ASSERT_TRUE(stream.Complete());
        EXPECT_EQ(WholeBlocks(disk, blocks), "");
        EXPECT_EQ(stream.Sent(), bytes);
        // Every write but the last carries a whole batch: the first one the
        // stream's own, then the later ones.
        ASSERT_GE(disk.puts.size(), 2u);
        EXPECT_GE(disk.puts[0], TextStream::kFirstBatch);
        for (std::size_t i = 1; i + 1 < disk.puts.size(); ++i) {
          ASSERT_GE(disk.puts[i], batch) << i;
          // and no more than a batch and the block that closed it
          ASSERT_LE(disk.puts[i], batch + 2 * TextStream::kBlock) << i;
        }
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
    stream.Close();
    ASSERT_TRUE(stream.Complete());
    std::string all;
    for (const std::string& block : blocks) all += block;
    ASSERT_EQ(disk.text.size(), all.size());
    EXPECT_TRUE(disk.text == all);
    EXPECT_EQ(stream.Sent(), all.size());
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
      stream.Close();
      EXPECT_EQ(stream.GetStatus(), TextStream::Status::kRefused);
      // The write that reached the room took what fitted, as a full disk
      // does; the next was refused and none was asked for after it.
      EXPECT_TRUE(disk.text == all.substr(0, room));
      EXPECT_EQ(disk.refused, 1u);
      EXPECT_EQ(disk.after_refusal, 0u);
      EXPECT_EQ(stream.Sent(), room);
    }
  }
}

TEST(TextStream, BatchesAreWrittenOnAThreadOfTheirOwnOnlyWhenAskedAndAvailable) {
  constexpr std::size_t kFirst = TextStream::kFirstBatch;
  constexpr std::size_t kLater = TextStream::kBatchBytes;
  struct {
    const char* name;
    TextStream::Writes writes;
    std::vector<int> refused;  // allocations refused, from 0: the writer's two, then in place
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
       {1},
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
  // A build without threads writes in place whatever is asked.
  arbolith::Thread* probe = arbolith::StartThread([](void*) {}, nullptr);
  const bool threads = probe != nullptr;
  if (probe != nullptr) arbolith::JoinThread(probe);
  const std::string line = std::string(99, 'x') + "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    arbolith_test::FailingMemory memory(c.refused);
    arbolith_test::StringSink disk;
    std::string text;
    {
      TextStream stream(&disk, c.writes, memory);
      for (std::size_t i = 0; i < c.lines; ++i) {
        stream.Write(line.data(), line.size());
        text += line;
      }
      stream.Close();
      EXPECT_TRUE(stream.Complete());
    }
    EXPECT_EQ(WholeBlocks(disk, BlocksOf(text)), "");
    ASSERT_FALSE(disk.threads.empty());
    for (const std::thread::id& id : disk.threads) {
      EXPECT_EQ(id != std::this_thread::get_id(), c.alongside && threads);
    }
    for (std::size_t i = 1; i + 1 < disk.puts.size(); ++i) {
      EXPECT_GE(disk.puts[i], c.batch) << i;
      EXPECT_LE(disk.puts[i], c.batch + 2 * TextStream::kBlock) << i;
    }
  }
}

TEST(TextStream, WithoutASinkNothingIsSentAndTheCloseIsNotComplete) {
  // What the dialogue makes of a file that did not open.
  TextStream stream(nullptr);
  EXPECT_EQ(stream.GetStatus(), TextStream::Status::kNoFile);
  EXPECT_FALSE(stream.Writing());
  stream.Write("text\n");
  char* line = stream.LineStart();
  stream.EndLine(line);
  stream.Close();
  EXPECT_EQ(stream.GetStatus(), TextStream::Status::kNoFile);
  EXPECT_FALSE(stream.Complete());
  EXPECT_EQ(stream.Sent(), 0u);
}

}  // namespace
