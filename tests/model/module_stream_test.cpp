// The stream of modules from a walk to the book turtle on a thread of its
// own: its bytes read back as the modules the turtle carries out, and the
// turtle fed through it, cut at every buffer boundary, drawing what the
// turtle fed directly draws, and starving at the same module.
#include "model/module_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "model/book_turtle.h"
#include "platform/thread.h"

#include "tests/model/module_words.h"

namespace {

using arbolith::BookTurtle;
using arbolith::BookTurtleThread;
using arbolith::Module;
using arbolith::Point;

using arbolith_test::Word;

// What a sink was handed: a run of letters as "<letters>", a module with
// parameters as its letter, "(", its count and the bits of its first, ")".
class Handed final : public arbolith::ModuleSink {
 public:
  void PutModule(const Module& m) override {
    char bits[40];
    std::uint64_t b;
    std::memcpy(&b, &m.parameters[0], sizeof b);
    std::snprintf(bits, sizeof bits, "(%u:%016llx)", static_cast<unsigned>(m.count),
                  static_cast<unsigned long long>(b));
    text += m.letter;
    text += bits;
  }
  void PutLetters(const char* letters, std::size_t n) override {
    text += "<" + std::string(letters, n) + ">";
  }
  std::string text;
};

std::string Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(b));
  return text;
}

TEST(ModuleStream, BytesReadBackAsTheModulesTheTurtleCarriesOut) {
  // The modules the turtle reads cross; a module with parameters carries
  // its first alone, as count 1; every other module is dropped by the
  // side that writes (here, as BookTurtleThread does, by BookTurtle::Reads).
  struct {
    const char* word;
    std::size_t bytes;
    std::string handed;
  } const cases[] = {
      {"", 0, ""},
      {"F+F-[&F]", 8, "<F+F-[&F]>"},
      {"XFYAB", 1, "<F>"},
      {"F(2)", 9, "F(1:" + Bits(2) + ")"},
      {"F(2)F", 10, "F(1:" + Bits(2) + ")<F>"},
      {"+F(0.5,3,4)-", 11, "<+>F(1:" + Bits(0.5) + ")<->"},
      {"A(1,2)!(-0)'(300)", 18, "!(1:" + Bits(-0.0) + ")'(1:" + Bits(300) + ")"},
      {"{.f(1e300)}$|\\/^", 17, "<{.>f(1:" + Bits(1e300) + ")<}$|\\/^>"},
      {"[(7)]", 2, "<[]>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<char> bytes;
    for (const Module& m : Word(c.word)) {
      if (!BookTurtle::Reads(m.letter)) continue;
      // "[" carries nothing of its parameters either: the stream sends it bare.
      Module sent = m;
      if (m.letter == '[' || m.letter == '{') sent.count = 0;
      char out[arbolith::kMostModuleBytes];
      char* end = arbolith::PutModuleBytes(out, sent);
      bytes.insert(bytes.end(), out, end);
    }
    EXPECT_EQ(bytes.size(), c.bytes);
    Handed handed;
    arbolith::TakeModuleBytes(bytes.data(), bytes.size(), handed);
    EXPECT_EQ(handed.text, c.handed);
  }
  // The letters the turtle reads, and no other byte.
  std::string read;
  for (int c = 0; c < 256; ++c) {
    if (BookTurtle::Reads(static_cast<char>(c))) read += static_cast<char>(c);
  }
  EXPECT_EQ(read, "!$&'+-./F[\\]^f{|}");
}

// The bits of every segment, triangle and colour drawn, in order.
class Drawn final : public arbolith::SegmentSink, public arbolith::ShapeSink {
 public:
  void PutSegment(const Point& a, const Point& b, float r) override {
    const float values[] = {a.x, a.y, a.z, b.x, b.y, b.z, r};
    text.append(reinterpret_cast<const char*>(values), sizeof values);
  }
  void PutColour(unsigned colour) override { text += "c" + std::to_string(colour); }
  void PutTriangle(const Point& a, const Point& b, const Point& c) override {
    const Point corners[] = {a, b, c};
    text += "t";
    text.append(reinterpret_cast<const char*>(corners), sizeof corners);
  }
  std::string text;
};

// Grants every allocation but the stacks' growths from the granted-th on.
class GrowthsUpTo final : public arbolith::Memory {
 public:
  explicit GrowthsUpTo(int granted) : left_(granted) {}
  void* Reallocate(void* block, std::size_t bytes) override {
    return left_-- > 0 ? Memory::Reallocate(block, bytes) : nullptr;
  }
  // Refuses the stream's buffers too.
  bool refuse_buffers = false;
  void* Allocate(std::size_t bytes) override {
    return refuse_buffers ? nullptr : Memory::Allocate(bytes);
  }

 private:
  int left_;
};

arbolith::BookTurtleSettings Settings() {
  arbolith::BookTurtleSettings s;
  s.has_delta = true;
  s.delta = 22.5;
  s.has_tropism = true;
  s.tropism[1] = -1;
  s.elasticity = 0.1;
  return s;
}

// A word of every module the turtle knows, and some it ignores, nested
// 40 "[" deep (so each stack grows several times) and 14 "{" deep.
std::string EveryModule() {
  std::string word;
  for (int i = 0; i < 40; ++i) {
    word += "F(1.5)A+(10)[&F!'XF(0.25)/(33)B";
    if (i % 3 == 0) word += "{.f+f(2).-f";
    if (i % 5 == 0) word += "$|F\\F^^F";
    // A "." draws only after an inner polygon moved the turtle.
    if (i % 7 == 0) word += "{f+f{f-f}.f}";
  }
  for (int i = 0; i < 40; ++i) word += "F]F'(7)!(3)";
  for (int i = 0; i < 14; ++i) word += "}f.";
  return word + "]]F";
}

// The turtle fed module by module, or by runs of letters where there are
// no parameters, directly or through a drawing thread of room bytes.
struct Fed {
  std::string drawn;
  bool starved;
  std::size_t level;
};
// Whether the build and the system give threads: without them a drawing
// thread is never ready, and its caller feeds the turtle.
bool ThreadsHere() {
  arbolith::Thread* t = arbolith::StartThread([](void*) {}, nullptr);
  if (t == nullptr) return false;
  arbolith::JoinThread(t);
  return true;
}

Fed Feed(const std::vector<Module>& word, bool letters, std::size_t room, arbolith::Memory& memory,
         bool through) {
  Drawn drawn;
  BookTurtle turtle(Settings(), drawn, &drawn, memory);
  std::optional<BookTurtleThread> thread;
  if (through) {
    thread.emplace(turtle, memory, room);
    EXPECT_EQ(thread->Ready(), ThreadsHere());
    if (!thread->Ready()) thread.reset();
  }
  arbolith::ModuleSink& sink = thread ? static_cast<arbolith::ModuleSink&>(*thread) : turtle;
  std::string run;
  for (const Module& m : word) {
    if (letters && m.count == 0) {
      run += m.letter;
      continue;
    }
    if (!run.empty()) sink.PutLetters(run.data(), run.size());
    run.clear();
    sink.PutModule(m);
  }
  if (!run.empty()) sink.PutLetters(run.data(), run.size());
  if (thread) {
    // Known on this side before the drawing is done.
    const bool starved = thread->Starved();
    thread->Finish();
    EXPECT_EQ(starved, turtle.Starved());
  }
  // And the frame it ends in, which the next module would draw from.
  const arbolith::BookTurtleState& s = turtle.State();
  const arbolith::Vector3 frame[] = {s.position, s.heading, s.left, s.up};
  drawn.text.append(reinterpret_cast<const char*>(frame), sizeof frame);
  drawn.text.append(reinterpret_cast<const char*>(&s.width), sizeof s.width);
  return Fed{drawn.text, turtle.Starved(), turtle.Level()};
}

TEST(ModuleStream, WhatItDropsTheTurtleIgnores) {
  // Each letter the stream drops, bare and with a parameter, amid a
  // polygon and a branch: the turtle draws the same without it.
  const auto draw = [](const std::vector<Module>& word) {
    Drawn drawn;
    BookTurtle turtle(Settings(), drawn, &drawn);
    for (const Module& m : word) turtle.PutModule(m);
    const arbolith::BookTurtleState& s = turtle.State();
    const arbolith::Vector3 frame[] = {s.position, s.heading, s.left, s.up};
    drawn.text.append(reinterpret_cast<const char*>(frame), sizeof frame);
    drawn.text += std::to_string(s.width) + " " + std::to_string(s.colour);
    return drawn.text;
  };
  const std::vector<Module> before = Word("F'[&{f+f"), after = Word(".f}F]!F");
  std::vector<Module> without = before;
  without.insert(without.end(), after.begin(), after.end());
  const std::string plain = draw(without);
  for (int c = 1; c < 256; ++c) {
    const char letter = static_cast<char>(c);
    if (BookTurtle::Reads(letter)) continue;
    SCOPED_TRACE(c);
    for (const unsigned count : {0u, 2u}) {
      std::vector<Module> word = before;
      Module m;
      m.letter = letter;
      m.count = static_cast<std::uint8_t>(count);
      m.parameters[0] = 3;
      m.parameters[1] = 45;
      word.push_back(m);
      word.insert(word.end(), after.begin(), after.end());
      EXPECT_TRUE(draw(word) == plain);
    }
  }
}

TEST(BookTurtleThread, DrawsWhatTheTurtleDrawsCutAtEveryBufferBoundary) {
  const std::vector<Module> word = Word(EveryModule());
  GrowthsUpTo all(1000);
  const Fed direct = Feed(word, false, 0, all, false);
  ASSERT_FALSE(direct.starved);
  EXPECT_GT(direct.drawn.size(), 100u * 28);
  EXPECT_EQ(direct.level, 0u);
  // Each room from one module's to past a few: every module, letter or
  // parameter, meets the end of a buffer somewhere.
  for (std::size_t room = arbolith::kMostModuleBytes; room <= 64; ++room) {
    for (const bool letters : {false, true}) {
      SCOPED_TRACE("room " + std::to_string(room) + (letters ? ", runs" : ", modules"));
      GrowthsUpTo memory(1000);
      const Fed through = Feed(word, letters, room, memory, true);
      EXPECT_FALSE(through.starved);
      EXPECT_TRUE(through.drawn == direct.drawn);
      EXPECT_EQ(through.level, 0u);
    }
  }
}

TEST(BookTurtleThread, NaNsOfEitherSignDrawTheSameBitsEveryWay) {
  // Turns by infinities and lengths of infinities leave NaNs of both signs
  // in the frame, and a turn's sums then meet two NaNs at once: which one
  // comes out is the machine code's choice of operand order, so a module
  // fed alone and the same module in a run of letters (as the stream hands
  // them on) must run one and the same code. The word is the start of a
  // random parametric system's, up to the bare "\" where they parted.
  const std::string start =
      "F(1)^(180)$(5e-324){(-89)+(inf)\\(1.0000000000000001e300)-(inf)^(180)$(5e-324){(-89)"
      "F(5e-324)F(-inf)F(inf)\\(0.25)&!+(inf)\\(1.0000000000000001e300)-(inf)^(180)$(5e-324)"
      "{(-89)F(5e-324)F(-inf)F(5e-324)F(inf)F(-inf)\\(0)&!F(inf)\\(0.25)&|(0.5)!(inf)|(inf)"
      "f(5e-324)!+(inf)\\(1.0000000000000001e300)-(inf)^(180)$(5e-324){(-89)F(5e-324)F(-inf)"
      "F(5e-324)F(inf)F(5e-324)F(-inf)F(inf)\\(0)&!F(-inf)\\(0)&|(0.5)!(inf)|(-inf)"
      "f(5e-324)!F(inf)\\(0.25)&|(0.5).(inf)['(-90)";
  // Then each bare module the turtle reads, from that frame.
  for (const char bare : std::string("Ff+-&^\\/|$!'.{}[]")) {
    SCOPED_TRACE(std::string("then ") + bare);
    const std::vector<Module> modules = Word(start + bare);
    GrowthsUpTo all(1000);
    const Fed direct = Feed(modules, false, 0, all, false);
    ASSERT_FALSE(direct.starved);
    std::size_t nans = 0;
    for (std::size_t at = 0; at + sizeof(float) <= direct.drawn.size(); at += sizeof(float)) {
      float v;
      std::memcpy(&v, direct.drawn.data() + at, sizeof v);
      nans += v != v;
    }
    EXPECT_GT(nans, 20u);
    for (const bool letters : {false, true}) {
      for (const bool through : {false, true}) {
        if (!letters && !through) continue;
        SCOPED_TRACE(std::string(letters ? "runs" : "modules") + (through ? ", through" : ""));
        GrowthsUpTo memory(1000);
        const Fed fed = Feed(modules, letters, 64, memory, through);
        EXPECT_TRUE(fed.drawn == direct.drawn);
      }
    }
  }
}

TEST(BookTurtleThread, StarvesAtTheSameModuleAsTheTurtle) {
  const std::vector<Module> word = Word(EveryModule());
  // Each growth of either stack refused in turn (the "[" grow theirs four
  // times, the "{" twice): the plant so far, the same on both sides, and
  // starved on both.
  for (int granted = 0; granted < 6; ++granted) {
    for (const bool letters : {false, true}) {
      SCOPED_TRACE(std::to_string(granted) + " growths" + (letters ? ", runs" : ", modules"));
      GrowthsUpTo alone(granted);
      GrowthsUpTo split(granted);
      const Fed direct = Feed(word, letters, 0, alone, false);
      const Fed through = Feed(word, letters, 16, split, true);
      EXPECT_TRUE(direct.starved);
      EXPECT_EQ(through.starved, direct.starved);
      EXPECT_TRUE(through.drawn == direct.drawn);
      EXPECT_EQ(through.level, direct.level);
    }
  }
}

TEST(BookTurtleThread, ARefusedBufferLeavesTheTurtleToTheCaller) {
  Drawn drawn;
  GrowthsUpTo memory(1000);
  memory.refuse_buffers = true;
  BookTurtle turtle(Settings(), drawn, &drawn, memory);
  BookTurtleThread thread(turtle, memory);
  EXPECT_FALSE(thread.Ready());
  thread.Finish();  // nothing to end
  turtle.PutLetters("F", 1);
  EXPECT_EQ(turtle.Drawn(), 1u);
}

}  // namespace
