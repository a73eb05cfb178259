// The writer thread on its own: batches written in the order passed, each
// one's carried rest handed back, every one out before Finish returns, and
// a refusal by the sink or for its buffers, and the batches it holds while
// the sink is held up.
#include "model/writer_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::WriterThread;

constexpr std::size_t kRoom = 256;

// Passes `batches` full batches, each whole but its last `carry` bytes,
// which the next batch starts with; returns the bytes passed as whole.
std::string PassBatches(WriterThread& writer, int batches, std::size_t carry) {
  std::vector<char> own(kRoom);
  char* batch = own.data();
  std::string whole, carried;
  for (int i = 0; i < batches; ++i) {
    // The carried bytes stand first, as the last pass handed them back.
    EXPECT_EQ(std::string(batch, carried.size()), carried) << "batch " << i;
    for (std::size_t at = carried.size(); at < kRoom; ++at) {
      batch[at] = static_cast<char>('a' + (i * 7 + at) % 26);
    }
    whole.append(batch, kRoom - carry);
    carried.assign(batch + kRoom - carry, carry);
    batch = writer.Pass(batch, kRoom - carry, kRoom);
  }
  return whole;
}

TEST(WriterThread, WritesTheBatchesInOrderAndAllBeforeFinishReturns) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads writes in place";
  for (const std::size_t carry : {std::size_t{0}, std::size_t{1}, std::size_t{100}}) {
    SCOPED_TRACE(carry);
    arbolith_test::StringSink disk;
    WriterThread writer = WriterThread::Start(disk, kRoom, arbolith::HeapMemory());
    ASSERT_TRUE(writer.Started());
    const std::string whole = PassBatches(writer, 300, carry);
    unsigned long long sent = 0;
    EXPECT_TRUE(writer.Finish(sent));
    EXPECT_EQ(sent, whole.size());
    EXPECT_TRUE(disk.text == whole);
    for (const std::thread::id& id : disk.threads) EXPECT_NE(id, std::this_thread::get_id());
  }
}

// The handle owns the thread: moved, the new one writes on; left
// unfinished, its end still writes every batch passed before it frees them.
TEST(WriterThread, AMovedOrUnfinishedWriterWritesEveryBatchPassed) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads writes in place";
  arbolith_test::StringSink disk;
  std::string whole;
  {
    WriterThread first = WriterThread::Start(disk, kRoom, arbolith::HeapMemory());
    ASSERT_TRUE(first.Started());
    WriterThread writer(std::move(first));
    EXPECT_FALSE(first.Started());  // NOLINT(bugprone-use-after-move): moved from, empty
    ASSERT_TRUE(writer.Started());
    whole = PassBatches(writer, 40, 3);
    WriterThread other;
    other = std::move(writer);
    ASSERT_TRUE(other.Started());
    EXPECT_FALSE(writer.Started());  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_TRUE(disk.text == whole);
}

TEST(WriterThread, ARefusedWriteDropsTheRestAndIsNeverRetried) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads writes in place";
  arbolith_test::StringSink disk(1000);  // a disk that fills after 1000 bytes
  WriterThread writer = WriterThread::Start(disk, kRoom, arbolith::HeapMemory());
  ASSERT_TRUE(writer.Started());
  const std::string whole = PassBatches(writer, 50, 10);
  unsigned long long sent = 0;
  EXPECT_FALSE(writer.Finish(sent));
  EXPECT_EQ(sent, 1000u);
  EXPECT_EQ(disk.text, whole.substr(0, 1000));
  EXPECT_EQ(disk.after_refusal, 0u);  // not asked again once it refused
}

// A disk that takes nothing until let go: a reader that has stopped reading.
class HeldSink final : public arbolith::ByteSink {
 public:
  bool Put(const char* bytes, std::size_t n) override {
    std::unique_lock<std::mutex> hold(lock_);
    let_go_.wait(hold, [this] { return free_; });
    text.append(bytes, n);
    return true;
  }
  void LetGo() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      free_ = true;
    }
    let_go_.notify_all();
  }
  std::string text;  // read once let go and the writer finished

 private:
  std::mutex lock_;
  std::condition_variable let_go_;
  bool free_ = false;
};

// The heap, with the bytes it gave counted.
class CountedMemory final : public arbolith::Memory {
 public:
  void* Allocate(std::size_t bytes) override {
    given += bytes;
    return Memory::Allocate(bytes);
  }
  std::size_t given = 0;
};

TEST(WriterThread, WhileTheSinkIsHeldUpTwoBatchesAtMostAreInHand) {
  // However slow the sink, the batches in memory are the one being
  // written and the one being filled: the caller waits for the third.
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads writes in place";
  HeldSink disk;
  CountedMemory memory;
  WriterThread writer = WriterThread::Start(disk, kRoom, memory);
  ASSERT_TRUE(writer.Started());
  EXPECT_EQ(memory.given, 2 * kRoom);
  std::atomic<int> passed{0};
  std::string whole;
  std::thread caller([&] {
    std::vector<char> own(kRoom, 'a');
    char* batch = own.data();
    for (int i = 0; i < 6; ++i) {
      std::memset(batch, 'a' + i, kRoom);
      whole.append(batch, kRoom);
      batch = writer.Pass(batch, kRoom, kRoom);
      ++passed;
    }
  });
  // The first batch is with the sink, the second waits, the third is
  // being filled; no fourth comes while the sink holds the first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (passed.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(passed.load(), 2);
  disk.LetGo();
  caller.join();
  unsigned long long sent = 0;
  EXPECT_TRUE(writer.Finish(sent));
  EXPECT_EQ(disk.text, whole);
  EXPECT_EQ(memory.given, 2 * kRoom);
}

TEST(WriterThread, ARefusedBufferOrThreadMeansWritingInPlace) {
  for (int refused = 0; refused < WriterThread::kBuffers; ++refused) {
    SCOPED_TRACE(refused);
    arbolith_test::StringSink disk;
    arbolith_test::FailingMemory memory({refused});
    EXPECT_FALSE(WriterThread::Start(disk, kRoom, memory).Started());
    EXPECT_TRUE(disk.puts.empty());
  }
}

}  // namespace
