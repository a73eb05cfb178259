// The relay on its own: buffers worked in the order handed over, every one
// of them before Finish returns, and a refused buffer refusing the relay.
#include "platform/relay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::Relay;

struct Worked {
  std::vector<std::string> buffers;  // as the work saw them, in its order
  std::vector<std::thread::id> threads;
  std::size_t slow_from = 0;  // from this buffer on, each takes 2 ms
};

void Keep(void* arg, char* bytes, std::size_t n) {
  auto* worked = static_cast<Worked*>(arg);
  // Now and then slow, so that the caller meets a relay holding every
  // buffer and must wait for one.
  if (worked->buffers.size() % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  // The last ones slow: Finish is asked while they still wait.
  if (worked->slow_from != 0 && worked->buffers.size() >= worked->slow_from) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  worked->buffers.emplace_back(bytes, n);
  worked->threads.push_back(std::this_thread::get_id());
}

TEST(Relay, KeepsTheOrderAndWorksEveryBufferBeforeFinishReturns) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no relay";
  Worked worked;
  worked.slow_from = 490;
  Relay* relay = Relay::Start(16, arbolith::HeapMemory(), Keep, &worked);
  ASSERT_NE(relay, nullptr);
  // The caller's own buffer first, once, then the relay's own going round.
  char own[16] = "buffer 0";
  relay->Give(own, std::strlen(own));
  std::vector<std::string> given{own};
  for (int i = 1; i < 500; ++i) {
    char* buffer = relay->Take();
    const std::string text = "buffer " + std::to_string(i);
    std::memcpy(buffer, text.data(), text.size());
    relay->Give(buffer, text.size());
    given.push_back(text);
  }
  Relay::Finish(relay);  // returns once all 500 are worked
  EXPECT_EQ(worked.buffers, given);
  for (const std::thread::id& id : worked.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(Relay, FinishWithNothingHandedOverEndsAtOnce) {
  if (!arbolith_test::kThreads) GTEST_SKIP() << "a build without threads has no relay";
  Worked worked;
  Relay* relay = Relay::Start(16, arbolith::HeapMemory(), Keep, &worked);
  ASSERT_NE(relay, nullptr);
  Relay::Finish(relay);
  EXPECT_TRUE(worked.buffers.empty());
}

TEST(Relay, ARefusedBufferRefusesTheRelay) {
  for (int refused = 0; refused < Relay::kMostBuffers; ++refused) {
    SCOPED_TRACE(refused);
    Worked worked;
    arbolith_test::FailingMemory memory({refused});
    EXPECT_EQ(Relay::Start(16, memory, Keep, &worked), nullptr);
  }
}

}  // namespace
