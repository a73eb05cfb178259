// The branch stack on its own: last in, first out; its limit; room
// reserved and grown; and a refused growth that changes nothing.
#include "model/stack.h"

#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

using arbolith::Stack;

TEST(Stack, GivesBackTheLastValueFirst) {
  Stack<int> stack(arbolith::HeapMemory(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(stack.Push(i));
  EXPECT_EQ(stack.Size(), 1000u);
  for (int i = 999; i >= 0; --i) {
    int value = -1;
    stack.Pop(value);
    ASSERT_EQ(value, i);
  }
  EXPECT_TRUE(stack.Empty());
}

TEST(Stack, RefusesAPushAtItsLimitAndKeepsWhatItHolds) {
  for (const std::size_t limit : {std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{100}}) {
    SCOPED_TRACE(limit);
    Stack<int> stack(arbolith::HeapMemory(), limit);
    for (std::size_t i = 0; i < limit; ++i) ASSERT_TRUE(stack.Push(static_cast<int>(i)));
    EXPECT_FALSE(stack.Push(-1));
    EXPECT_EQ(stack.Size(), limit);
    EXPECT_LE(stack.Room(), limit);  // never grown past it
    EXPECT_EQ(stack.Pop(), static_cast<int>(limit - 1));
  }
}

TEST(Stack, ReservesUpToItsLimitOnly) {
  Stack<int> stack(arbolith::HeapMemory(), 50);
  EXPECT_TRUE(stack.Reserve(20));
  EXPECT_EQ(stack.Room(), 20u);
  EXPECT_TRUE(stack.Reserve(10));  // less than it has: nothing to do
  EXPECT_EQ(stack.Room(), 20u);
  EXPECT_TRUE(stack.Reserve(1000));
  EXPECT_EQ(stack.Room(), 50u);
}

TEST(Stack, ARefusedGrowthChangesNothing) {
  // Turn 0 is the first room (8 values), turn 1 its growth to 16.
  arbolith_test::FailingMemory memory({1});
  Stack<int> stack(memory, 1000);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(stack.Push(i));
  EXPECT_FALSE(stack.Push(8));
  EXPECT_EQ(stack.Size(), 8u);
  EXPECT_EQ(stack.Room(), 8u);
  EXPECT_EQ(stack.Pop(), 7);
  // A later growth granted goes on from the values kept.
  ASSERT_TRUE(stack.Push(7));
  ASSERT_TRUE(stack.Push(8));
  EXPECT_EQ(stack.Pop(), 8);
  EXPECT_EQ(stack.Pop(), 7);
  EXPECT_EQ(stack.Pop(), 6);
}

TEST(Stack, AReservationRefusedKeepsWhatItHolds) {
  arbolith_test::FailingMemory memory({1});
  Stack<int> stack(memory, 1000);
  ASSERT_TRUE(stack.Reserve(4));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(stack.Push(i));
  EXPECT_FALSE(stack.Reserve(100));
  EXPECT_EQ(stack.Room(), 4u);
  EXPECT_EQ(stack.Pop(), 3);
}

}  // namespace
