// The stream of the turtle's commands from the walk to the drawing: each
// command's bytes, read back as the same command; and a stream cut into
// buffers of every small room, each read on its own, gives the commands
// in order, none cut at a buffer's end.
#include "driver/grower/draw_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using arbolith::DecodeDrawOps;
using arbolith::DrawOps;

// A command as the drawing is asked to carry it out: its kind and, for a
// modifier, its argument, for a stretch its start.
struct Op {
  char kind;  // d, t (a turn), [, ], m (a modifier), s (a stretch)
  char c;     // the turn's or modifier's letter
  int value;  // the argument's byte, or the stretch's start
  bool operator==(const Op& o) const { return kind == o.kind && c == o.c && value == o.value; }
};

struct Recorder {
  std::vector<Op> ops;
  void Draw() { ops.push_back({'d', 0, 0}); }
  void Turn(char c) { ops.push_back({'t', c, 0}); }
  void Save() { ops.push_back({'[', 0, 0}); }
  void Restore() { ops.push_back({']', 0, 0}); }
  void Modify(char c, char argument) {
    ops.push_back({'m', c, static_cast<unsigned char>(argument)});
  }
  void Steer(int pos) { ops.push_back({'s', 0, pos}); }
};

void Encode(DrawOps& stream, const Op& op) {
  switch (op.kind) {
    case 'd':
      stream.Command('d');
      break;
    case 't':
      stream.Command(op.c);
      break;
    case '[':
    case ']':
      stream.Command(op.kind);
      break;
    case 'm':
      stream.Modify(op.c, static_cast<char>(op.value));
      break;
    default:
      stream.Steer(op.value);
      break;
  }
}

// The buffers handed on, each kept apart.
struct Buffers {
  explicit Buffers(std::size_t bytes) : room(bytes), next(bytes, '\0') {}
  std::size_t room;
  std::vector<std::string> full;
  std::string next;  // the buffer being filled
  static char* Hand(void* arg, char* bytes, std::size_t n) {
    Buffers* const b = static_cast<Buffers*>(arg);
    EXPECT_EQ(bytes, &b->next[0]);
    b->full.emplace_back(bytes, n);
    return &b->next[0];
  }
};

// The bytes of ops, as one stream with room for all.
std::string BytesOf(const std::vector<Op>& ops) {
  Buffers b(4096);
  DrawOps stream(&b.next[0], b.room, Buffers::Hand, &b);
  for (const Op& op : ops) Encode(stream, op);
  EXPECT_TRUE(b.full.empty());
  return std::string(stream.Held(), stream.HeldBytes());
}

std::vector<Op> Decoded(const std::string& bytes) {
  Recorder r;
  DecodeDrawOps(bytes.data(), bytes.size(), r);
  return r.ops;
}

TEST(DrawOps, EachCommandHasItsBytesAndReadsBackAsItself) {
  struct Case {
    std::vector<Op> ops;
    std::string bytes;
  };
  const Case cases[] = {
      {{{'d', 0, 0}}, "d"},
      {{{'t', 'i', 0}, {'t', 'o', 0}, {'t', 'l', 0}, {'t', 'r', 0}}, "iolr"},
      {{{'[', 0, 0}, {']', 0, 0}}, "[]"},
      {{{'m', 'L', '5'}}, "L5"},
      {{{'m', 'R', 0}}, std::string("R\0", 2)},  // the terminator as argument
      {{{'m', 'X', 0xff}}, "X\xff"},
      // An argument that is itself a command's letter, or a stretch's byte.
      {{{'m', 'Y', 'd'}, {'m', 'L', 'X'}, {'m', 'R', 0x80}}, "YdLXR\x80"},
      {{{'s', 0, 0}}, "\x80"},
      {{{'s', 0, 99}}, "\xe3"},
      {{{'s', 0, 100}}, "\xe4"},  // the position past the seed's room
      {{{'d', 0, 0}, {'s', 0, 3}, {'d', 0, 0}},
       "d\x83"
       "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(BytesOf(c.ops), c.bytes);
    EXPECT_TRUE(Decoded(c.bytes) == c.ops);
  }
}

// Every kind of command, a modifier's argument any byte.
std::vector<Op> RandomOps(std::mt19937& rng, int n) {
  std::vector<Op> ops;
  const char turns[] = "iolr";
  const char modifiers[] = "LRXY";
  for (int i = 0; i < n; ++i) {
    switch (rng() % 6) {
      case 0:
        ops.push_back({'t', turns[rng() % 4], 0});
        break;
      case 1:
        ops.push_back({rng() % 2 == 0 ? '[' : ']', 0, 0});
        break;
      case 2:
        ops.push_back({'m', modifiers[rng() % 4], static_cast<int>(rng() % 256)});
        break;
      case 3:
        ops.push_back({'s', 0, static_cast<int>(rng() % 101)});
        break;
      default:
        ops.push_back({'d', 0, 0});
        break;
    }
  }
  return ops;
}

TEST(DrawOps, AStreamCutAtEveryBufferRoomReadsBackWhole) {
  std::mt19937 rng(36);
  const std::vector<Op> ops = RandomOps(rng, 600);
  const std::string whole = BytesOf(ops);
  for (std::size_t room = 2; room <= 40; ++room) {
    SCOPED_TRACE("room " + std::to_string(room));
    Buffers b(room);
    DrawOps stream(&b.next[0], room, Buffers::Hand, &b);
    for (const Op& op : ops) Encode(stream, op);
    stream.HandOnHeld();
    EXPECT_EQ(stream.HeldBytes(), 0u);
    std::vector<Op> read;
    std::string joined;
    for (const std::string& buffer : b.full) {
      // Handed on only once the next command had no room: never empty,
      // and full but for less than a modifier's two bytes.
      ASSERT_FALSE(buffer.empty());
      ASSERT_LE(buffer.size(), room);
      if (&buffer != &b.full.back()) {
        ASSERT_GE(buffer.size() + 1, room);
      }
      const std::vector<Op> part = Decoded(buffer);
      read.insert(read.end(), part.begin(), part.end());
      joined += buffer;
    }
    EXPECT_EQ(joined, whole);
    EXPECT_TRUE(read == ops);
  }
}

}  // namespace
