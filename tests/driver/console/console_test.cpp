/*
 * Checks how the console turns input bytes into integers, words and single characters, and how it
 * treats its output. The reading tests make one read and then a second one, because what the first
 * leaves unread matters as much as what it stores. The later tests cover the lasting effect of a
 * failed read, the order of prompt and read, and a screen that stops accepting text.
 */
#include "driver/console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

using arbolith::Console;

// One integer read and the character read after it. For "3 x" the first stores 3, and the second
// skips the blank and gets 'x'.
struct IntCase {
  const char* input;
  std::int16_t value;  // stored (0 stays when nothing is stored)
  bool ok;
  int next;  // the character the next read takes; -1 when it returns at once
};

// A leading 0x means hexadecimal and a leading 0 octal, so "0777" is 7*64 + 7*8 + 7 = 511. Values
// beyond 32767 either way fail but still store the nearest limit.
const IntCase kInts[] = {
    {"7\n", 7, true, -1},
    {"  \t\r\n 7 ", 7, true, -1},
    {"+5\n", 5, true, -1},
    {"-2\n", -2, true, -1},
    {"0x3\n", 3, true, -1},
    {"0X1F\n", 31, true, -1},
    {"0x7fff\n", 32767, true, -1},
    {"010\n", 8, true, -1},
    {"0777\n", 511, true, -1},
    {"00\n", 0, true, -1},
    {"08\n", 0, true, '8'},  // "8" is no octal digit and stays unread
    {"3 x\n", 3, true, 'x'},
    {"9x\n", 9, true, 'x'},
    {"32767\n", 32767, true, -1},
    {"-32767\n", -32767, true, -1},
    {"32768\n", 32767, false, -1},
    {"-32768\n", -32767, false, -1},  // not -32768
    {"0x8000\n", 32767, false, -1},
    {"-0x8000\n", -32767, false, -1},
    {"123456789012345678901234567890\n", 32767, false, -1},
    {"abc\n", 0, false, -1},
    {"-\n", 0, false, -1},
    {"+\n", 0, false, -1},
    {"0x\n", 0, false, -1},
    {"0xg\n", 0, false, -1},
    {"", 0, false, -1},
    {"  \n\n", 0, false, -1},
    {"3", 3, true, -1},  // ends with the input: the next read returns at once
};

TEST(ReadingRules, Integers) {
  for (const IntCase& c : kInts) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\"");
    arbolith_test::InMemoryRun bench(c.input);
    std::int16_t value = 0;
    EXPECT_EQ(bench.console.ReadInt(value), c.ok);
    EXPECT_EQ(value, c.value);
    char ch = '?';
    const bool got = bench.console.ReadChar(ch);
    EXPECT_EQ(got, c.next >= 0);
    if (c.next >= 0) {
      EXPECT_EQ(ch, c.next);
    }
  }
}

// A word longer than the room is cut but read to its end: of 150 "a" and 50 "b" the first 100 are
// kept, the rest are dropped, and the next read gets "4".
TEST(ReadingRules, Words) {
  struct {
    std::string input;
    std::string word;
    bool ok;
    std::string rest;  // what a second word read gets; "!" when it fails
  } const cases[] = {
      {"L5d\n2\n", "L5d", true, "2"},
      {"   d[ld]d  \n", "d[ld]d", true, "!"},
      {"ab cd\n", "ab", true, "cd"},
      {"", "", false, "!"},
      {" \n\t", "", false, "!"},
      {"abc", "abc", true, "!"},  // ended by the input
      {std::string(100, 'd') + " 3", std::string(100, 'd'), true, "3"},
      {std::string(150, 'a') + std::string(50, 'b') + "\n4", std::string(100, 'a'), true, "4"},
      {std::string(1000000, 'x') + "\n5\n", std::string(100, 'x'), true, "5"},
      {"\x01\x7f\xff\xc8 z", "\x01\x7f\xff\xc8", true, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    arbolith_test::InMemoryRun bench(c.input);
    char word[arbolith::Seed::kRoom + 1] = "";
    EXPECT_EQ(bench.console.ReadWord(word), c.ok);
    EXPECT_EQ(std::string(word), c.word);
    // The marker survives when the second read stores nothing, so its result need not be checked.
    char second[arbolith::Seed::kRoom + 1] = "!";
    bench.console.ReadWord(second);
    EXPECT_EQ(std::string(second), c.rest);
  }
}

TEST(ReadingRules, OnceFailedNothingIsReadAgain) {
  // A number and a letter follow the bad word, so the later reads fail because of the first
  // failure and not for want of input.
  arbolith_test::InMemoryRun bench("abc\n3\nx\n");
  // Starts at 1 so that the 0 expected below must have been stored by a failed read.
  std::int16_t value = 1;
  EXPECT_FALSE(bench.console.ReadInt(value));
  const int calls = bench.source.calls;
  char ch = '?';
  EXPECT_FALSE(bench.console.ReadChar(ch));
  EXPECT_FALSE(bench.console.ReadInt(value));
  EXPECT_EQ(ch, '?');
  EXPECT_EQ(value, 0);
  EXPECT_EQ(bench.source.calls, calls);  // it did not even ask for input
}

// Records what stood on the screen each time the program asked for input.
class WatchingSource final : public arbolith::ByteSource {
 public:
  WatchingSource(std::string text, const arbolith_test::StringSink* screen)
      : inner_(std::move(text), 1), screen_(screen) {}
  std::size_t Get(char* bytes, std::size_t n) override {
    // Taken before any input is handed over, so text still held back by the console would be
    // missing here.
    seen.push_back(screen_->text);
    return inner_.Get(bytes, n);
  }
  std::vector<std::string> seen;

 private:
  arbolith_test::StringSource inner_;
  const arbolith_test::StringSink* screen_;
};

TEST(ReadingRules, EveryPromptIsShownBeforeTheReadWaits) {
  arbolith_test::StringSink screen;
  WatchingSource in("d\n", &screen);
  Console console(&in, &screen);
  console.Write("first? ");
  char word[arbolith::Seed::kRoom + 1];
  ASSERT_TRUE(console.ReadWord(word));
  console.Write("second? ");
  char ch;
  EXPECT_FALSE(console.ReadChar(ch));  // only the line end is left
  // One request per prompt is the least possible, and front() and back() need a list that is not
  // empty.
  ASSERT_GE(in.seen.size(), 2u);
  EXPECT_EQ(in.seen.front(), "first? ");
  EXPECT_EQ(in.seen.back(), "first? second? ");
}

TEST(ConsoleOutput, AGoneReaderDropsTextQuietly) {
  arbolith_test::StringSink screen(10);
  arbolith_test::StringSource in("");
  Console console(&in, &screen);
  // Put must keep returning normally long after the screen has taken its 10 characters.
  for (int i = 0; i < 100000; ++i) console.Put('e');
  console.Write("more");
  console.Flush();
  EXPECT_EQ(screen.text, std::string(10, 'e'));
  EXPECT_EQ(screen.puts.size(), 1u);  // no further attempts after the refusal
}

}  // namespace
